#include "peers/webagent/bounded_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace nrvwebagent {
namespace {

using Clock = std::chrono::steady_clock;

// The library hands each accepted connection to its task queue; this one runs the hand-over at
// once, on the accepting thread, since all it does is pass the connection to the gate.
class InlineQueue : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

void CloseConnection(int socket) {
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

// A refusal the client may read; sent without waiting, then the connection is closed.
void Refuse(int socket, const char* status) {
    const std::string answer =
        std::string("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    CloseConnection(socket);
}

// A request the gate read whole, served from its bytes; the answer is written within the
// request's time-out.
class ReadRequestStream : public httplib::Stream {
public:
    ReadRequestStream(int socket, const std::string& bytes, Clock::time_point deadline)
        : socket_(socket), bytes_(bytes), deadline_(deadline) {}

    bool is_readable() const override { return taken_ < bytes_.size(); }
    bool is_writable() const override {
        pollfd p{socket_, POLLOUT, 0};
        return poll(&p, 1, MillisecondsUntil(deadline_)) == 1 && (p.revents & POLLOUT);
    }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, bytes_.size() - taken_);
        std::copy_n(bytes_.data() + taken_, n, ptr);
        taken_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n =
                send(socket_, ptr + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN && is_writable()) {
                continue;
            } else {
                return -1;
            }
        }
        return static_cast<ssize_t>(written);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(getsockname, ip, port);
    }
    socket_t socket() const override { return socket_; }

private:
    void Address(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        char text[INET_ADDRSTRLEN] = {};
        if (name(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
            inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) {
            ip = text;
            port = ntohs(address.sin_port);
        }
    }

    int socket_;
    const std::string& bytes_;
    std::size_t taken_ = 0;
    Clock::time_point deadline_;
};

// Only this server takes the port: the library's default would also set SO_REUSEPORT, with
// which a second server binds the same port and gets half of its requests.
void ReuseAddressOnly(socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

bool NameIs(const std::string& line, std::size_t colon, const char* name) {
    return colon == std::strlen(name) && strncasecmp(line.data(), name, colon) == 0;
}

}  // namespace

RequestState ReadRequestState(const std::string& bytes) {
    std::size_t headEnd = std::string::npos;
    for (std::size_t at = bytes.find('\n'); at != std::string::npos;
         at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') headEnd = at + 2;
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n')
            headEnd = at + 3;
        if (headEnd != std::string::npos) break;
    }
    const std::size_t headSize = std::min(headEnd, bytes.size());
    const auto lines =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + headSize, '\n'));
    // The request line and the blank line that ends the head are no headers.
    if (headSize > kMaxRequestBytes || lines > kMaxHeaderLines + 2)
        return RequestState::HeadTooLarge;
    if (headEnd == std::string::npos) return RequestState::Incomplete;
    std::size_t bodySize = 0;
    std::size_t start = bytes.find('\n') + 1;
    while (start < headEnd) {
        const std::size_t end = bytes.find('\n', start);
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (NameIs(line, colon, "Transfer-Encoding")) return RequestState::LengthRequired;
        if (!NameIs(line, colon, "Content-Length")) continue;
        const std::size_t digits = line.find_first_not_of(" \t", colon + 1);
        const std::size_t last = line.find_last_not_of(" \t\r");
        if (digits == std::string::npos || last < digits || last - digits > 9 ||
            line.find_first_not_of("0123456789", digits) <= last)
            return RequestState::BadLength;
        bodySize = std::stoul(line.substr(digits, last - digits + 1));
    }
    if (headEnd + bodySize > kMaxRequestBytes) return RequestState::BodyTooLarge;
    return bytes.size() >= headEnd + bodySize ? RequestState::Whole : RequestState::Incomplete;
}

namespace {

std::chrono::milliseconds RequestTimeout() {
    const char* asked = std::getenv("NRV_WEB_REQUEST_TIMEOUT_MS");
    char* end = nullptr;
    const long ms = asked ? std::strtol(asked, &end, 10) : 0;
    return std::chrono::milliseconds(asked && *asked && !*end && ms > 0 ? ms : 5000);
}

}  // namespace

BoundedServer::BoundedServer() : requestTimeout_(RequestTimeout()) {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw std::runtime_error("cannot make the server's wake-up event");
    new_task_queue = [] { return new InlineQueue; };
    set_socket_options(ReuseAddressOnly);
    gate_ = std::thread([this] { RunGate(); });
    for (std::size_t i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { RunWorker(); });
}

BoundedServer::~BoundedServer() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    readyChanged_.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t woken = ::write(wake_, &one, sizeof one);
    gate_.join();
    for (auto& worker : workers_) worker.join();
    for (int socket : arrived_) CloseConnection(socket);
    for (auto& request : ready_) CloseConnection(request.socket);
    close(wake_);
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard lock(lock_);
        if (stopping_) {
            CloseConnection(sock);
            return false;
        }
        arrived_.push_back(sock);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t woken = ::write(wake_, &one, sizeof one);
    return true;
}

void BoundedServer::RunGate() {
    std::vector<pollfd> polled;
    for (;;) {
        polled.assign(1, pollfd{wake_, POLLIN, 0});
        int timeout = -1;
        for (const auto& w : waiting_) {
            polled.push_back({w.socket, POLLIN, 0});
            const int left = MillisecondsUntil(w.deadline);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
        // Read first, then admit: `polled` follows `waiting_` as it was.
        std::vector<Waiting> kept;
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            Waiting& w = waiting_[i];
            if (polled[i + 1].revents && !ReadMore(w)) continue;
            if (Clock::now() >= w.deadline) {
                Refuse(w.socket, "408 Request Timeout");
                continue;
            }
            kept.push_back(std::move(w));
        }
        waiting_ = std::move(kept);
        if (!(polled[0].revents & POLLIN)) continue;
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t taken = ::read(wake_, &count, sizeof count);
        std::vector<int> arrived;
        {
            std::lock_guard lock(lock_);
            if (stopping_) break;
            arrived.swap(arrived_);
        }
        for (int socket : arrived) {
            if (waiting_.size() >= kMaxWaitingConnections) {
                Refuse(socket, "503 Service Unavailable");
                continue;
            }
            waiting_.push_back({socket, Clock::now() + requestTimeout_, {}});
            // What came with the connection is read at the next look.
        }
    }
    for (auto& w : waiting_) CloseConnection(w.socket);
    waiting_.clear();
}

bool BoundedServer::ReadMore(Waiting& w) {
    char chunk[4096];
    for (;;) {
        const std::size_t room = kMaxRequestBytes + 1 - std::min(w.bytes.size(), kMaxRequestBytes);
        const ssize_t n = recv(w.socket, chunk, std::min(sizeof chunk, room), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            CloseConnection(w.socket);
            return false;
        }
        if (n < 0) break;
        w.bytes.append(chunk, static_cast<std::size_t>(n));
        if (w.bytes.size() > kMaxRequestBytes) break;
    }
    switch (ReadRequestState(w.bytes)) {
        case RequestState::Incomplete:
            return true;
        case RequestState::Whole: {
            {
                std::lock_guard lock(lock_);
                ready_.push_back({w.socket, std::move(w.bytes)});
            }
            readyChanged_.notify_one();
            return false;
        }
        case RequestState::HeadTooLarge:
            Refuse(w.socket, "431 Request Header Fields Too Large");
            return false;
        case RequestState::BodyTooLarge:
            Refuse(w.socket, "413 Payload Too Large");
            return false;
        case RequestState::BadLength:
            Refuse(w.socket, "400 Bad Request");
            return false;
        case RequestState::LengthRequired:
            Refuse(w.socket, "411 Length Required");
            return false;
    }
    return false;
}

void BoundedServer::RunWorker() {
    for (;;) {
        Ready request;
        {
            std::unique_lock lock(lock_);
            readyChanged_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
            if (stopping_) return;
            request = std::move(ready_.front());
            ready_.pop_front();
        }
        Serve(request);
    }
}

void BoundedServer::Serve(Ready& request) {
    ReadRequestStream stream(request.socket, request.bytes, Clock::now() + requestTimeout_);
    bool closed = false;
    process_request(stream, true, closed, nullptr);
    CloseConnection(request.socket);
}

}  // namespace nrvwebagent
