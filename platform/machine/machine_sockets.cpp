#include "platform/machine/machine_sockets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/machine/machine_peers.h"

namespace nrv {
namespace {

constexpr const char* kSocketDirectoryName = "sockets";

// A descriptor, closed with its holder; errno survives the close.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        const int saved = errno;
        if (fd_ >= 0) close(fd_);
        errno = saved;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The sockets' directory, opened to be written in: made when missing, given to the machine's
// owner and closed to everyone else. -1 with errno when it cannot be had, or when it belongs to
// a user who is not one of the machine's.
int OpenDirectoryToBind() {
    const Descriptor state(
        open(Machine::Current().StateDir().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (state.Fd() < 0) return -1;
    if (mkdirat(state.Fd(), kSocketDirectoryName, 0700) != 0 && errno != EEXIST) return -1;
    const int fd =
        openat(state.Fd(), kSocketDirectoryName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    bool usable = fstat(fd, &st) == 0;
    if (usable && !IsMachinePeer(st.st_uid)) {
        errno = EACCES;  // made by a stranger: nothing of ours goes in it
        usable = false;
    }
    usable =
        usable && ((st.st_mode & 077) == 0 || fchmod(fd, 0700) == 0) &&
        (st.st_uid == MachineOwner() || fchown(fd, MachineOwner(), static_cast<gid_t>(-1)) == 0);
    if (!usable) {
        const Descriptor closing(fd);
        return -1;
    }
    return fd;
}

// A name of a file in the directory, never a path that leads elsewhere.
bool IsSocketName(const std::string& name) {
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..")
        return true;
    errno = EINVAL;
    return false;
}

// The address of the socket at `path`; false (ENAMETOOLONG) when it does not fit.
bool AddressOf(const std::string& path, sockaddr_un& address) {
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The address of `name` in the directory open as `dirFd`, short whatever the directory's path.
bool AddressIn(int dirFd, const std::string& name, sockaddr_un& address) {
    return IsSocketName(name) &&
           AddressOf("/proc/self/fd/" + std::to_string(dirFd) + "/" + name, address);
}

int ConnectIn(int dirFd, int fd, const std::string& name) {
    sockaddr_un address;
    if (!AddressIn(dirFd, name, address)) return -1;
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// Whether a program still serves the socket `name`: a connection (or a full backlog) says so,
// ECONNREFUSED says its program has ended. Whatever cannot be told counts as served.
bool Served(int dirFd, const std::string& name) {
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const Descriptor probe(socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (probe.Fd() < 0) return true;
        if (ConnectIn(dirFd, probe.Fd(), name) == 0) return true;
        if (errno == EPROTOTYPE) continue;
        return errno != ECONNREFUSED && errno != ENOENT;
    }
    return true;
}

}  // namespace

std::filesystem::path MachineSocketDirectory() {
    return Machine::Current().StateDir() / kSocketDirectoryName;
}

int BindMachineSocket(int fd, const std::string& name) {
    const Descriptor dir(OpenDirectoryToBind());
    sockaddr_un address;
    if (dir.Fd() < 0 || !AddressIn(dir.Fd(), name, address)) return -1;
    // One binder at a time tells a socket left behind from one still served.
    if (flock(dir.Fd(), LOCK_EX) != 0) return -1;
    const auto* a = reinterpret_cast<const sockaddr*>(&address);
    int bound = bind(fd, a, sizeof address);
    if (bound != 0 && errno == EADDRINUSE && !Served(dir.Fd(), name) &&
        unlinkat(dir.Fd(), name.c_str(), 0) == 0)
        bound = bind(fd, a, sizeof address);
    // Only the owner connects: the socket is made the owner's when root bound it.
    if (bound == 0 && (fchmodat(dir.Fd(), name.c_str(), 0600, 0) != 0 ||
                       (geteuid() != MachineOwner() &&
                        fchownat(dir.Fd(), name.c_str(), MachineOwner(), static_cast<gid_t>(-1),
                                 AT_SYMLINK_NOFOLLOW) != 0))) {
        unlinkat(dir.Fd(), name.c_str(), 0);
        bound = -1;
    }
    return bound;  // the lock goes with the directory's descriptor
}

int ConnectMachineSocket(int fd, const std::string& name) {
    // The socket's own path when it fits (no directory to open first), else through the
    // directory's descriptor.
    if (!IsSocketName(name)) return -1;
    sockaddr_un address;
    if (AddressOf((MachineSocketDirectory() / name).string(), address))
        return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const Descriptor dir(open(MachineSocketDirectory().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.Fd() < 0) return -1;
    return ConnectIn(dir.Fd(), fd, name);
}

int SweepMachineSockets() {
    const int fd = OpenDirectoryToBind();
    if (fd < 0) return 0;
    const Descriptor lock(dup(fd));
    DIR* entries = fdopendir(fd);
    if (!entries) {
        close(fd);
        return 0;
    }
    int removed = 0;
    if (lock.Fd() >= 0 && flock(lock.Fd(), LOCK_EX) == 0) {
        for (dirent* e = readdir(entries); e; e = readdir(entries)) {
            struct stat st {};
            if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode))
                continue;
            if (!Served(fd, e->d_name) && unlinkat(fd, e->d_name, 0) == 0) ++removed;
        }
    }
    closedir(entries);
    return removed;
}

}  // namespace nrv
