// The line the service control manager of a machine is reached on: a Unix stream socket in the
// machine's state directory, carrying one JSON object a line. Clients make one connection per
// request; a service process keeps one open for its dispatcher. Every wait on the other side is
// bounded, so a hung or killed manager (or client) never hangs its peer.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace nrv {

// How long a client waits for the manager's answer, in real time. The manager itself gives up
// on a service's dispatcher after kServiceConnectMs, so every answer comes well before this.
inline constexpr int kManagerAnswerMs = 60000;
// How long the manager waits for a service program to connect its dispatcher, and for a
// service's handler to return from a control (real time), as Windows does.
inline constexpr int kServiceConnectMs = 30000;
inline constexpr int kControlAnswerMs = 30000;

class ManagerConnection {
public:
    explicit ManagerConnection(int fd) : fd_(fd) {}
    ~ManagerConnection();
    ManagerConnection(const ManagerConnection&) = delete;
    ManagerConnection& operator=(const ManagerConnection&) = delete;

    // Connects to the current machine's manager; null when it does not run.
    static std::unique_ptr<ManagerConnection> Connect();

    bool Send(const nlohmann::json& message);
    // The next message, waiting at most `timeoutMs` of real time (kUntilMessage: until one comes
    // or the line closes); nullopt on time-out, a closed connection or a line that is not a JSON
    // object.
    static constexpr int kUntilMessage = -1;
    std::optional<nlohmann::json> Receive(int timeoutMs);
    // Whether the other end has closed the connection (as against a time-out).
    bool Closed() const { return closed_; }
    // The process on the other end (as the kernel tells it).
    pid_t PeerPid() const;
    int Fd() const { return fd_; }

private:
    int fd_;
    bool closed_ = false;
    std::string buffer_;
};

// One request and its answer; nullopt when the manager cannot be reached or does not answer.
std::optional<nlohmann::json> CallServiceManager(const nlohmann::json& request,
                                                 int timeoutMs = kManagerAnswerMs);

// The socket's address for bind and connect: a short path through /proc/self/fd to the state
// directory, so that a machine in a deep directory still fits the address. `dirFd` stays open
// for as long as the address is used; the caller closes it.
std::string ServiceManagerAddress(int& dirFd);
inline constexpr const char* kServiceManagerSocketName = "services.sock";

}  // namespace nrv
