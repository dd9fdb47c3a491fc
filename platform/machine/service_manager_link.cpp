#include "platform/machine/service_manager_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/machine/machine.h"

namespace nrv {
namespace {

// Messages are small; a line longer than this is not one of ours.
constexpr std::size_t kMaxLine = 1 << 20;

bool FillAddress(const std::string& path, sockaddr_un& address) {
    if (path.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string ServiceManagerAddress(int& dirFd) {
    dirFd = open(Machine::Current().StateDir().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return {};
    return "/proc/self/fd/" + std::to_string(dirFd) + "/" + kServiceManagerSocketName;
}

ManagerConnection::~ManagerConnection() {
    if (fd_ >= 0) close(fd_);
}

std::unique_ptr<ManagerConnection> ManagerConnection::Connect() {
    int dirFd = -1;
    std::string path = ServiceManagerAddress(dirFd);
    sockaddr_un address;
    bool addressed = !path.empty() && FillAddress(path, address);
    int fd = addressed ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (dirFd >= 0) close(dirFd);
    if (!connected) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    return std::make_unique<ManagerConnection>(fd);
}

bool ManagerConnection::Send(const nlohmann::json& message) {
    std::string line = message.dump() + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<nlohmann::json> ManagerConnection::Receive(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            auto message = nlohmann::json::parse(line, nullptr, false);
            if (!message.is_object()) {
                closed_ = true;  // not one of ours: nothing more from it is understood
                return std::nullopt;
            }
            return message;
        }
        if (buffer_.size() > kMaxLine) {
            closed_ = true;
            return std::nullopt;
        }
        long long left = -1;  // poll's "no time-out"
        if (timeoutMs != kUntilMessage) {
            left = std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now())
                       .count();
            if (left <= 0) return std::nullopt;
        }
        pollfd p{fd_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char chunk[4096];
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed_ = true;
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

pid_t ManagerConnection::PeerPid() const {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return -1;
    return cred.pid;
}

std::optional<nlohmann::json> CallServiceManager(const nlohmann::json& request, int timeoutMs) {
    auto connection = ManagerConnection::Connect();
    if (!connection || !connection->Send(request)) return std::nullopt;
    return connection->Receive(timeoutMs);
}

}  // namespace nrv
