// Work run in a forked child process, for tests of what several processes of one machine do at
// once and of a process killed in the middle of its work.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace nrvtest {

// Runs `work` in a child process and returns its pid; the child exits 0 when work returns true.
// The work runs on a thread of its own, so it opens its own database connections instead of
// using the parent's.
inline pid_t StartChild(const std::function<bool()>& work) {
    pid_t pid = fork();
    if (pid == 0) {
        bool ok = false;
        std::thread t([&] { ok = work(); });
        t.join();
        _exit(ok ? 0 : 1);
    }
    return pid;
}

// The child's exit code, or 128 + the signal that ended it.
inline int WaitChild(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Polls `done` until it holds or a minute has passed.
inline bool Eventually(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace nrvtest
