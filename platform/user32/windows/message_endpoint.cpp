#include "platform/user32/windows/message_endpoint.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/machine_peers.h"
#include "platform/machine/machine_sockets.h"
#include "platform/user32/windows/thread_queue.h"

namespace nrv {
namespace {

constexpr std::uint32_t kWireMagic = 0x4e52574d;  // "NRWM"
constexpr DWORD kDefaultSendTimeoutMs = 5000;

enum class WireKind : std::uint32_t { Post = 1, Send = 2, Reply = 3 };

// One message on the wire. Addresses do not cross: wParam and lParam travel as numbers.
struct Wire {
    std::uint32_t magic;
    WireKind kind;
    std::uint64_t requestId;
    std::uint64_t hwnd;
    std::uint64_t wParam;
    std::int64_t lParam;
    std::int64_t result;
    std::uint32_t message;
    char replyTo[64];
};

struct PendingReply {
    std::shared_ptr<ThreadQueue> waiter;
    bool done = false;  // guarded by waiter->Lock()
    LRESULT result = 0;
};

struct Endpoint {
    std::mutex lock;
    std::string name;
    int fd = -1;
    // Where it is bound: an endpoint is the machine's, and a process that selects another
    // machine gets a new one there.
    const Machine* machine = nullptr;
    std::string path;
    pid_t binder = 0;
    std::shared_ptr<std::atomic<bool>> retired;  // told to its receiver
    std::uint64_t nextRequest = 1;
    std::map<std::uint64_t, std::shared_ptr<PendingReply>> pending;
};
Endpoint& Local() {
    static auto* endpoint = new Endpoint;  // the receiver thread uses it until the process ends
    return *endpoint;
}

// The endpoint's socket file is removed when the process that bound it exits (a process that is
// killed leaves it to the sweep at the machine's next boot); a forked child leaves it be.
void RemoveEndpointFile() {
    Endpoint& e = Local();
    std::lock_guard lock(e.lock);
    if (e.fd >= 0 && e.binder == getpid()) unlink(e.path.c_str());
}

// A socket connected to one peer's endpoint, kept for the next message to it.
class PeerSocket {
public:
    explicit PeerSocket(int fd) : fd_(fd) {}
    ~PeerSocket() { close(fd_); }
    PeerSocket(const PeerSocket&) = delete;
    PeerSocket& operator=(const PeerSocket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The peers this process talks to, most recent last; a peer that is gone is dropped.
class PeerSockets {
public:
    // The socket connected to `endpoint`; null when nothing receives there (Gone) or no socket
    // can be had.
    std::shared_ptr<PeerSocket> For(const std::string& endpoint, bool& gone) {
        gone = false;
        {
            std::lock_guard lock(lock_);
            for (auto it = peers_.begin(); it != peers_.end(); ++it) {
                if (it->first != endpoint) continue;
                auto socket = it->second;
                std::rotate(it, it + 1, peers_.end());
                return socket;
            }
        }
        int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return nullptr;
        auto socket = std::make_shared<PeerSocket>(fd);
        if (ConnectMachineSocket(fd, endpoint) != 0) {
            gone = true;
            return nullptr;
        }
        std::lock_guard lock(lock_);
        if (peers_.size() >= kKept) peers_.erase(peers_.begin());
        peers_.emplace_back(endpoint, socket);
        return socket;
    }

    void Drop(const std::string& endpoint) {
        std::lock_guard lock(lock_);
        std::erase_if(peers_, [&](const auto& p) { return p.first == endpoint; });
    }

private:
    static constexpr std::size_t kKept = 64;
    std::mutex lock_;
    std::vector<std::pair<std::string, std::shared_ptr<PeerSocket>>> peers_;
};

PeerSockets& Peers() {
    static auto* peers = new PeerSockets;  // the receiver thread replies through it to the end
    return *peers;
}

Delivery Transmit(const std::string& endpoint, const Wire& wire,
                  std::chrono::milliseconds patience) {
    bool gone = false;
    auto peer = Peers().For(endpoint, gone);
    if (!peer) return gone ? Delivery::Gone : Delivery::TimedOut;
    const int fd = peer->Fd();
    auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (send(fd, &wire, sizeof wire, MSG_DONTWAIT | MSG_NOSIGNAL) ==
            static_cast<ssize_t>(sizeof wire))
            return Delivery::Done;
        if (errno == ECONNREFUSED || errno == ENOENT || errno == ENOTCONN) {
            Peers().Drop(endpoint);
            return Delivery::Gone;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Delivery::TimedOut;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Delivery::TimedOut;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

void CompleteReply(const Wire& wire) {
    std::shared_ptr<PendingReply> pending;
    {
        Endpoint& e = Local();
        std::lock_guard lock(e.lock);
        auto it = e.pending.find(wire.requestId);
        if (it == e.pending.end()) return;  // the sender gave up already
        pending = it->second;
    }
    std::lock_guard lock(pending->waiter->Lock());
    pending->done = true;
    pending->result = static_cast<LRESULT>(wire.result);
    pending->waiter->NotifyLocked();
}

// Every datagram is checked against its sender's credentials too: only the machine's own
// processes speak to it, and the directory the endpoint's socket is in is the first fence only.
void Receive(int fd, std::shared_ptr<std::atomic<bool>> retired) {
    for (;;) {
        Wire wire;
        bool fromPeer = false;
        ssize_t n = ReceiveFromPeer(fd, &wire, sizeof wire, fromPeer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 && retired->load()) {
            close(fd);
            return;
        }
        if (n < 0) return;
        if (!fromPeer || n != static_cast<ssize_t>(sizeof wire) || wire.magic != kWireMagic)
            continue;
        auto hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(wire.hwnd));
        switch (wire.kind) {
            case WireKind::Post:
                DeliverPostFromProcess(hwnd, wire.message, wire.wParam, wire.lParam);
                break;
            case WireKind::Send: {
                std::string replyTo(wire.replyTo, strnlen(wire.replyTo, sizeof wire.replyTo));
                std::uint64_t request = wire.requestId;
                DeliverSendFromProcess(hwnd, wire.message, wire.wParam, wire.lParam,
                                       [replyTo, request](LRESULT r) {
                                           Wire answer{};
                                           answer.magic = kWireMagic;
                                           answer.kind = WireKind::Reply;
                                           answer.requestId = request;
                                           answer.result = r;
                                           Transmit(replyTo, answer, kPostTimeout);
                                       });
                break;
            }
            case WireKind::Reply:
                CompleteReply(wire);
                break;
        }
    }
}

Wire MakeWire(WireKind kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wire wire{};
    wire.magic = kWireMagic;
    wire.kind = kind;
    wire.hwnd = reinterpret_cast<std::uintptr_t>(hwnd);
    wire.message = message;
    wire.wParam = wParam;
    wire.lParam = lParam;
    return wire;
}

}  // namespace

std::string LocalEndpoint() {
    Endpoint& e = Local();
    std::lock_guard lock(e.lock);
    const Machine* machine = &Machine::Current();
    if (e.fd >= 0 && e.machine == machine) return e.name;
    std::random_device random;
    char name[sizeof(Wire::replyTo)];
    std::snprintf(name, sizeof name, "desktop-%d-%08x%08x", static_cast<int>(getpid()), random(),
                  random());
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) ReceiveSenderCredentials(fd);  // from the first datagram on
    if (fd < 0 || BindMachineSocket(fd, name) != 0) {
        if (fd >= 0) close(fd);
        return {};
    }
    std::string path = (MachineSocketDirectory() / name).string();
    auto retired = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread(Receive, fd, retired).detach();
    } catch (const std::system_error&) {  // no thread to be had: no endpoint yet, try later
        unlink(path.c_str());
        close(fd);
        return {};
    }
    if (e.fd >= 0) {  // the endpoint of the machine this process has left ends
        e.retired->store(true);
        shutdown(e.fd, SHUT_RDWR);
        unlink(e.path.c_str());
    } else {
        std::atexit(RemoveEndpointFile);
    }
    e.fd = fd;
    e.name = name;
    e.machine = machine;
    e.path = std::move(path);
    e.binder = getpid();
    e.retired = std::move(retired);
    return e.name;
}

DWORD CrossProcessSendTimeoutMs() {
    const char* env = std::getenv("NRV_SEND_TIMEOUT_MS");
    if (!env || !*env) return kDefaultSendTimeoutMs;
    char* end = nullptr;
    unsigned long v = std::strtoul(env, &end, 10);
    return (end && *end == '\0') ? static_cast<DWORD>(v) : kDefaultSendTimeoutMs;
}

std::string PostDatagram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const Wire wire = MakeWire(WireKind::Post, hwnd, message, wParam, lParam);
    return std::string(reinterpret_cast<const char*>(&wire), sizeof wire);
}

Delivery PostToProcess(const std::string& endpoint, HWND hwnd, UINT message, WPARAM wParam,
                       LPARAM lParam, std::chrono::milliseconds patience) {
    return Transmit(endpoint, MakeWire(WireKind::Post, hwnd, message, wParam, lParam), patience);
}

Delivery SendToProcess(const std::string& endpoint, HWND hwnd, UINT message, WPARAM wParam,
                       LPARAM lParam, LRESULT* result) {
    std::string self = LocalEndpoint();
    if (self.empty()) return Delivery::TimedOut;
    auto timeout = std::chrono::milliseconds(CrossProcessSendTimeoutMs());
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pending = std::make_shared<PendingReply>();
    pending->waiter = CurrentThreadQueue();
    Wire wire = MakeWire(WireKind::Send, hwnd, message, wParam, lParam);
    std::memcpy(wire.replyTo, self.data(), std::min(self.size(), sizeof wire.replyTo - 1));
    Endpoint& e = Local();
    {
        std::lock_guard lock(e.lock);
        wire.requestId = e.nextRequest++;
        e.pending[wire.requestId] = pending;
    }
    Delivery sent = Transmit(endpoint, wire, timeout);
    bool answered = false;
    if (sent == Delivery::Done)
        answered = pending->waiter->WaitRunningSends([&] { return pending->done; }, deadline);
    {
        std::lock_guard lock(e.lock);
        e.pending.erase(wire.requestId);
    }
    if (sent != Delivery::Done) return sent;
    if (!answered) return Delivery::TimedOut;
    std::lock_guard lock(pending->waiter->Lock());
    *result = pending->result;
    return Delivery::Done;
}

}  // namespace nrv
