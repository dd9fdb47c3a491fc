#include "peers/dmi/model/dmi_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/include/nrv/extensions.h"

namespace nrvpeer::dmi {
namespace {

bool SendAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int ConnectToServiceLayer() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (nrv::ConnectMachineSocket(fd, kServiceLayerSocket) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int ListenAsServiceLayer() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (nrv::BindMachineSocket(fd, kServiceLayerSocket) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteFrame(int fd, std::uint32_t code, const std::vector<std::uint8_t>& body) {
    if (body.size() > kMaxFrameBody) return false;
    std::uint32_t header[2] = {code, static_cast<std::uint32_t>(body.size())};
    return SendAll(fd, header, sizeof header) && SendAll(fd, body.data(), body.size());
}

bool ReadFrame(int fd, std::uint32_t& code, std::vector<std::uint8_t>& body) {
    std::uint32_t header[2];
    if (!ReceiveAll(fd, header, sizeof header) || header[1] > kMaxFrameBody) return false;
    code = header[0];
    body.assign(header[1], 0);
    return ReceiveAll(fd, body.data(), body.size());
}

std::uint32_t WordAt(const std::uint8_t* bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    PutWord(bytes, bytes.size(), value);
}

}  // namespace nrvpeer::dmi
