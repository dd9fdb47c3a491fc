// A program of another host user, run by the tests as "nobody": it reaches for a machine's
// sockets by their paths, as any user of the host could try to, and says what it is given.
//   foreign_sender datagram PATH HEX   sends the bytes as one datagram to the socket at PATH
//   foreign_sender stream PATH HEX     connects to the socket at PATH, sends the bytes and
//                                      prints, in hex, what comes back before the other end closes
//   foreign_sender squat PATH          binds a socket at PATH and listens on it, taking the name
//                                      before the machine's program can
// Exit codes: 0 sent (or bound), 1 refused, 2 bad arguments. A refusal prints errno's text.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

bool AddressOf(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int Refused(const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string kind = argv[1];
    sockaddr_un address;
    if (!AddressOf(argv[2], address)) return 2;
    const auto* to = reinterpret_cast<const sockaddr*>(&address);
    if (kind == "squat") {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(fd, to, sizeof address) != 0 || listen(fd, 1) != 0) return Refused("bind");
        return 0;
    }
    if (argc != 4) return 2;
    const std::string bytes = FromHex(argv[3]);
    if (kind == "datagram") {
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        if (sendto(fd, bytes.data(), bytes.size(), 0, to, sizeof address) !=
            static_cast<ssize_t>(bytes.size()))
            return Refused("sendto");
        return 0;
    }
    if (kind != "stream") return 2;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, to, sizeof address) != 0) return Refused("connect");
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, 5000) != 1 || recv(fd, &c, 1, 0) != 1) break;
        std::printf("%02x", static_cast<unsigned char>(c));
    }
    return 0;
}
