// Work run in a forked child process, for tests of what several processes of one machine do at
// once and of a process killed in the middle of its work.
#pragma once

#include <unistd.h>

#include <functional>
#include <thread>

#include "tests/support/background_program.h"

namespace nrvtest {

// Runs `work` in a child process and returns its pid (for WaitForExit); the child exits 0 when work
// returns true. The work runs on a thread of its own, so it opens its own database connections
// instead of using the parent's.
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

}  // namespace nrvtest
