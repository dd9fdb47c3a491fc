#include "platform/machine/machine_peers.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/machine/machine.h"

namespace nrv {

// Read once: a machine does not change hands while its programs run.
uid_t MachineOwner() {
    static std::once_flag once;
    static uid_t owner = 0;
    std::call_once(once, [] {
        struct stat st {};
        owner = stat(Machine::Current().Root().c_str(), &st) == 0 ? st.st_uid : geteuid();
    });
    return owner;
}

bool IsMachinePeer(uid_t uid) {
    return uid == 0 || uid == geteuid() || uid == MachineOwner();
}

bool IsMachinePeerSocket(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           IsMachinePeer(credentials.uid);
}

void ReceiveSenderCredentials(int fd) {
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &yes, sizeof yes);
}

ssize_t ReceiveFromPeer(int fd, void* buffer, std::size_t size, bool& fromPeer) {
    iovec data{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(16 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    fromPeer = false;
    if (n < 0) return n;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET) continue;
        if (c->cmsg_type == SCM_RIGHTS) {  // descriptors nobody asked for are closed
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int passed = -1;
                std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof passed);
                close(passed);
            }
            fromPeer = false;
            break;
        }
        if (c->cmsg_type != SCM_CREDENTIALS) continue;
        ucred credentials{};
        std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
        fromPeer = IsMachinePeer(credentials.uid);
    }
    return n;
}

}  // namespace nrv
