// A program of another host user, run by the tests as "nobody": it reaches a machine's sockets
// the way any user of the host can, by their abstract names, and says what it is given.
//   foreign_sender datagram NAME HEX   sends the bytes as one datagram to the endpoint NAME
//   foreign_sender stream SUFFIX HEX   connects to the abstract socket whose name ends in SUFFIX
//                                      (found in /proc/net/unix), sends the bytes and prints, in
//                                      hex, what comes back before the other end closes
// Exit codes: 0 sent, 1 refused or not found, 2 bad arguments.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

socklen_t Abstract(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::size_t n = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), n);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

std::string FindBySuffix(const std::string& suffix) {
    std::ifstream table("/proc/net/unix");
    for (std::string line; std::getline(table, line);) {
        const std::size_t at = line.find(" @");
        if (at == std::string::npos) continue;
        const std::string name = line.substr(at + 2);
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string kind = argv[1], bytes = FromHex(argv[3]);
    sockaddr_un address;
    if (kind == "datagram") {
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        const socklen_t length = Abstract(argv[2], address);
        return sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                      length) == static_cast<ssize_t>(bytes.size())
                   ? 0
                   : 1;
    }
    if (kind != "stream") return 2;
    const std::string name = FindBySuffix(argv[2]);
    if (name.empty()) return 1;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const socklen_t length = Abstract(name, address);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) return 1;
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, 5000) != 1 || recv(fd, &c, 1, 0) != 1) break;
        std::printf("%02x", static_cast<unsigned char>(c));
    }
    return 0;
}
