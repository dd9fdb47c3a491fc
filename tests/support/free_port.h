// A port of loopback that nothing uses now, of a socket type (SOCK_DGRAM, SOCK_STREAM), for a
// receiver a test starts.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace nrvtest {

inline std::uint16_t FreeLoopbackPort(int type) {
    int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    const bool bound = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0;
    if (s >= 0) close(s);
    if (!bound) throw std::runtime_error("no free port on loopback");
    return ntohs(a.sin_port);
}

}  // namespace nrvtest
