#include "platform/machine/holder_watch.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace nrv {
namespace {

// pidfd_open's flag for a thread rather than a whole process (Linux 6.9 on).
constexpr unsigned kPidfdThread = O_EXCL;

class HolderWatch {
public:
    void Watch(const ProcessKey& process, int thread, FutexWord changes) {
        std::lock_guard lock(lock_);
        if (!watched_.emplace(std::make_pair(process.pid, thread), changes).second) return;
        // A thread's own descriptor sees it end alone; older kernels give only the process's.
        int fd = static_cast<int>(syscall(SYS_pidfd_open, thread, kPidfdThread));
        if (fd < 0) fd = static_cast<int>(syscall(SYS_pidfd_open, process.pid, 0));
        if (fd < 0 || !IsThreadAlive(process, thread)) {
            if (fd >= 0) close(fd);
            watched_.erase({process.pid, thread});
            BumpFutexWord(changes);
            return;
        }
        Start();
        byFd_[fd] = {process.pid, thread};
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }

private:
    void Start() {
        if (epoll_ >= 0) return;
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        std::thread([this] { Run(); }).detach();
    }

    void Run() {
        for (;;) {
            epoll_event events[16];
            int n = epoll_wait(epoll_, events, 16, -1);
            if (n < 0 && errno != EINTR) return;
            for (int i = 0; i < n; ++i) Ended(events[i].data.fd);
        }
    }

    void Ended(int fd) {
        FutexWord changes;
        {
            std::lock_guard lock(lock_);
            auto it = byFd_.find(fd);
            if (it == byFd_.end()) return;
            auto w = watched_.find(it->second);
            changes = w->second;
            watched_.erase(w);
            byFd_.erase(it);
            epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
            close(fd);
        }
        BumpFutexWord(changes);
    }

    std::mutex lock_;
    int epoll_ = -1;
    std::map<std::pair<int, int>, FutexWord> watched_;  // (pid, thread) -> word to move
    std::map<int, std::pair<int, int>> byFd_;
};

HolderWatch& TheWatch() {
    static HolderWatch* watch = new HolderWatch;  // its thread runs for the rest of the process
    return *watch;
}

}  // namespace

void WatchHolderEnd(const ProcessKey& process, int thread, FutexWord changes) {
    TheWatch().Watch(process, thread, changes);
}

}  // namespace nrv
