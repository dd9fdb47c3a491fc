// The web agent's HTTP server: the library's request handling behind a gate that bounds what a
// client may cost. One thread (the gate) reads the requests of every waiting connection at once,
// without blocking on any; a request goes to a worker only when it has come whole, so a slow
// client ties up nothing but its few bytes in the gate. Each request must come whole within the
// request time-out of its connection (one time-out for the whole request, not one per read:
// NRV_WEB_REQUEST_TIMEOUT_MS real milliseconds, 5000 when unset) and its answer be taken within
// as long again; its head must keep within kMaxRequestBytes and kMaxHeaderLines. A connection
// carries one request. The port is
// taken for this server alone (SO_REUSEADDR, never SO_REUSEPORT), so a second server on the same
// port fails to bind instead of sharing its requests.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nrvwebagent {

constexpr std::size_t kMaxRequestBytes = 16 * 1024;  // head and body
constexpr std::size_t kMaxHeaderLines = 100;
constexpr std::size_t kMaxWaitingConnections = 512;
constexpr std::size_t kWorkers = 4;

// What the gate makes of the bytes of a request so far.
enum class RequestState {
    Incomplete,
    Whole,
    HeadTooLarge,    // 431: past kMaxRequestBytes or kMaxHeaderLines before its end
    BodyTooLarge,    // 413
    BadLength,       // 400: a Content-Length that is no number
    LengthRequired,  // 411: a body sent in chunks
};
RequestState ReadRequestState(const std::string& bytes);

class BoundedServer : public httplib::Server {
public:
    BoundedServer();
    ~BoundedServer() override;
    BoundedServer(const BoundedServer&) = delete;
    BoundedServer& operator=(const BoundedServer&) = delete;

private:
    struct Waiting {
        int socket;
        std::chrono::steady_clock::time_point deadline;
        std::string bytes;
    };
    struct Ready {
        int socket;
        std::string bytes;
    };

    // Called by the library for each accepted connection (on its accepting thread, see the task
    // queue): the connection joins the gate.
    bool process_and_close_socket(socket_t sock) override;
    void RunGate();
    // Reads what the connection has; false when it is done with (answered or dropped).
    bool ReadMore(Waiting& w);
    void RunWorker();
    void Serve(Ready& request);

    std::chrono::milliseconds requestTimeout_;
    int wake_ = -1;  // eventfd: a connection joined, or the server stops
    std::mutex lock_;
    std::condition_variable readyChanged_;
    bool stopping_ = false;         // under lock_
    std::vector<int> arrived_;      // under lock_: accepted, not yet in the gate
    std::deque<Ready> ready_;       // under lock_: whole requests for the workers
    std::vector<Waiting> waiting_;  // the gate thread's own
    std::thread gate_;
    std::vector<std::thread> workers_;
};

}  // namespace nrvwebagent
