// Waiting on a condition until a deadline of the machine clock, which may be real time at the
// machine's scale or a virtual clock that another thread or process moves.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>

#include "platform/include/nrv_extensions.h"
#include "platform/include/wintypes.h"
#include "platform/machine/machine_clock.h"

namespace nrv {

constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
// While the clock is virtual, waiters look at it this often: another process may have moved it.
constexpr std::chrono::milliseconds kVirtualClockPoll{5};
// Real-time waits are cut into slices this long, so a waiter notices the clock turning virtual.
constexpr std::chrono::milliseconds kRealClockSlice{250};

// The machine time `ms` milliseconds from now (kNoDeadline for INFINITE).
inline std::int64_t MachineDeadline(DWORD ms) {
    if (ms == INFINITE) return kNoDeadline;
    return MachineNowMicros() + static_cast<std::int64_t>(ms) * 1000;
}

// How long to block before looking at the clock again, for a deadline `deadline` not yet reached.
inline std::chrono::microseconds MachineWaitSlice(std::int64_t deadline) {
    if (MachineClockIsVirtual()) return kVirtualClockPoll;
    std::int64_t real = RealMicrosFor(deadline - MachineNowMicros());
    return std::min<std::chrono::microseconds>(
        std::chrono::microseconds(std::max<std::int64_t>(real, 1)), kRealClockSlice);
}

// Waits on `cv` (with `lock` held) until `done()` holds or machine time reaches `deadline`.
// Returns done().
template <class Done>
bool WaitForMachineTime(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                        std::int64_t deadline, Done done) {
    for (;;) {
        if (done()) return true;
        if (deadline == kNoDeadline) {
            cv.wait(lock);
            continue;
        }
        if (MachineNowMicros() >= deadline) return done();
        cv.wait_for(lock, MachineWaitSlice(deadline));
    }
}

}  // namespace nrv
