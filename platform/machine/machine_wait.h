// Waiting until something happens or a deadline of the machine clock passes. The clock may be
// real time at the machine's scale or a virtual clock another thread or process moves; every
// change of it moves the clock's futex word, so a waiter sleeps until its real deadline or until
// the clock changes, and never looks again on its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/base/futex_word.h"
#include "platform/include/wintypes.h"

namespace nrv {

constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
using RealDeadline = std::optional<std::chrono::steady_clock::time_point>;

// The machine time `ms` milliseconds from now (kNoDeadline for INFINITE).
std::int64_t MachineDeadline(DWORD ms);

// A condition variable whose waits also end when the machine clock changes.
class MachineCondition {
public:
    void NotifyAll() { BumpFutexWord(Word()); }
    // With `lock` held: sleeps (without it) until notified, the clock changes or machine time
    // reaches `deadline`. May return early: callers look again.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline);
    // The same until a real instant (none: no time limit), without regard to the machine clock.
    void WaitReal(std::unique_lock<std::mutex>& lock, RealDeadline until);

private:
    FutexWord Word() { return FutexWord{&word_, false}; }
    std::atomic<std::uint32_t> word_{0};
};

// Waits with `lock` held until `done()` holds or machine time reaches `deadline`. Returns done().
template <class Done>
bool WaitForMachineTime(std::unique_lock<std::mutex>& lock, MachineCondition& condition,
                        std::int64_t deadline, Done done);

// The wait of an object whose state lives outside this thread's locks (shared between processes,
// or a child process): calls `attempt` until it returns true, then returns the result it stored;
// between attempts it sleeps on `changes`, the word that moves when the object may have changed,
// and on the clock. Returns WAIT_TIMEOUT once `timeoutMs` of machine time have
// passed (never for INFINITE; after one attempt for 0).
DWORD WaitForChange(DWORD timeoutMs, FutexWord changes,
                    const std::function<bool(DWORD& result)>& attempt);

bool PassedMachineDeadline(std::int64_t deadline);

template <class Done>
bool WaitForMachineTime(std::unique_lock<std::mutex>& lock, MachineCondition& condition,
                        std::int64_t deadline, Done done) {
    for (;;) {
        if (done()) return true;
        if (PassedMachineDeadline(deadline)) return done();
        condition.WaitUntil(lock, deadline);
    }
}

}  // namespace nrv
