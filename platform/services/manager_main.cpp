// SERVICES.EXE: the machine's service control manager. `nrvmachine boot` starts it as
// LocalSystem on Windows NT machines; it answers on the machine's service line, starts the
// automatic services, watches the services' processes and, when the machine shuts down
// (SIGTERM), gives the services that accept it SERVICE_CONTROL_SHUTDOWN before it ends.
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/service_manager_link.h"
#include "platform/services/service_manager.h"

namespace {

// How long services may take to stop when the machine shuts down (real time), as Windows NT
// waits for them by default.
constexpr int kShutdownPatienceMs = 20000;
// How long, once the services have stopped, the answers still being sent may take.
constexpr int kLastAnswersPatienceMs = 2000;

int Fail(const std::string& why) {
    std::fprintf(stderr, "SERVICES.EXE: %s\n", why.c_str());
    return 1;
}

int Listen() {
    int dirFd = -1;
    std::string path = nrv::ServiceManagerAddress(dirFd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    unlink(path.c_str());  // left by a manager that was killed
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(fd, 64) == 0;
    close(dirFd);
    if (!ok && fd >= 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

void RemoveSocket() {
    int dirFd = -1;
    std::string path = nrv::ServiceManagerAddress(dirFd);
    if (!path.empty()) unlink(path.c_str());
    if (dirFd >= 0) close(dirFd);
}

// The requests being answered. The manager ends only once their answers are sent: a service's
// last report (stopped) is what lets the shut-down end, and its caller must still hear that it
// was taken.
class AnswersInFlight {
public:
    void Begin() {
        std::lock_guard guard(lock_);
        ++count_;
    }
    void End() {
        std::lock_guard guard(lock_);
        if (--count_ == 0) none_.notify_all();
    }
    void WaitForNone(int patienceMs) {
        std::unique_lock lock(lock_);
        none_.wait_for(lock, std::chrono::milliseconds(patienceMs), [&] { return count_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable none_;
    int count_ = 0;
};

AnswersInFlight answering;

void Serve(nrv::ServiceManager& manager, int fd) {
    nrv::ManagerConnection line(fd);
    auto request = line.Receive(nrv::kManagerAnswerMs);
    if (!request) return;
    if (request->value("op", "") == "dispatch") {
        manager.ServeDispatcher(line);
        return;
    }
    answering.Begin();
    line.Send(manager.Handle(*request, line.PeerPid()));
    answering.End();
}

// Connections are served by worker threads that stay for the next one (each keeps its database
// connections); a new worker is made only when every one is busy, so a request never waits for
// another's long wait (a start, a control, a dispatcher's whole life).
class Workers {
public:
    explicit Workers(nrv::ServiceManager& manager) : manager_(manager) {}
    void Hand(int fd) {
        std::lock_guard guard(lock_);
        waiting_.push_back(fd);
        // Every waiting connection needs an idle worker of its own.
        if (waiting_.size() > idle_)
            std::thread(&Workers::Work, this).detach();
        else
            ready_.notify_one();
    }

private:
    [[noreturn]] void Work() {
        for (;;) {
            int fd;
            {
                std::unique_lock lock(lock_);
                ++idle_;
                ready_.wait(lock, [&] { return !waiting_.empty(); });
                --idle_;
                fd = waiting_.front();
                waiting_.pop_front();
            }
            Serve(manager_, fd);
        }
    }

    nrv::ServiceManager& manager_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<int> waiting_;
    std::size_t idle_ = 0;
};

// Looks at the pending services when one's wait hint runs out or a service's state changes.
[[noreturn]] void WatchPending(nrv::ServiceManager& manager) {
    for (;;) {
        manager.CheckPendingServices();
        manager.WaitForPendingDeadline();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        std::puts(
            "SERVICES.EXE: the service control manager of a Windows NT machine; started by\n"
            "`nrvmachine boot`, ended by `nrvmachine shutdown`.");
        return 0;
    }
    try {
        const nrv::Machine& machine = nrv::Machine::Current();
        if (!nrv::IsNtKind(machine.Settings().platform))
            return Fail("Windows 95 and 98 have no service control manager");
        if (!machine.CurrentIdentity().localSystem) return Fail("runs only as LocalSystem");
    } catch (const nrv::MachineError& e) {
        return Fail(e.what());
    }
    if (nrv::CallServiceManager({{"op", "ping"}}, 2000)) return Fail("already runs");

    // Signals go to one thread, which ends the manager in order.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    int listener = Listen();
    if (listener < 0) return Fail("cannot listen on the service line");
    static nrv::ServiceManager manager;
    std::thread([&ending] {
        int sig = 0;
        sigwait(&ending, &sig);
        manager.ShutDown(kShutdownPatienceMs);
        answering.WaitForNone(kLastAnswersPatienceMs);
        RemoveSocket();
        _exit(0);
    }).detach();
    std::thread(WatchPending, std::ref(manager)).detach();
    std::thread([] { manager.StartAutomaticServices(); }).detach();
    static Workers workers(manager);
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) workers.Hand(fd);
    }
}
