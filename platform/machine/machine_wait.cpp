#include "platform/machine/machine_wait.h"

#include <algorithm>

#include "platform/include/handles.h"
#include "platform/machine/machine_clock.h"

namespace nrv {
namespace {

// The real instant machine time reaches `deadline`; none while the clock is virtual, since then
// only a move of the clock (which wakes the waiter) brings it nearer.
RealDeadline RealInstantOf(std::int64_t deadline) {
    if (deadline == kNoDeadline || MachineClockIsVirtual()) return std::nullopt;
    std::int64_t left = std::max<std::int64_t>(deadline - MachineNowMicros(), 0);
    return std::chrono::steady_clock::now() + std::chrono::microseconds(RealMicrosFor(left) + 1);
}

}  // namespace

std::int64_t MachineDeadline(DWORD ms) {
    if (ms == INFINITE) return kNoDeadline;
    return MachineNowMicros() + static_cast<std::int64_t>(ms) * 1000;
}

bool PassedMachineDeadline(std::int64_t deadline) {
    return deadline != kNoDeadline && MachineNowMicros() >= deadline;
}

void MachineCondition::WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline) {
    // Both words are read before the time, so a change after this look ends the sleep at once.
    FutexWatch notified = Watch(Word());
    FutexWatch clock = Watch(MachineClockChanges());
    RealDeadline until = RealInstantOf(deadline);
    lock.unlock();
    SleepOnFutexWords({notified, clock}, until);
    lock.lock();
}

void MachineCondition::WaitReal(std::unique_lock<std::mutex>& lock, RealDeadline until) {
    FutexWatch notified = Watch(Word());
    lock.unlock();
    SleepOnFutexWords({notified}, until);
    lock.lock();
}

DWORD WaitForChange(DWORD timeoutMs, FutexWord changes,
                    const std::function<bool(DWORD& result)>& attempt) {
    const std::int64_t deadline = MachineDeadline(timeoutMs);
    std::optional<std::uint32_t> lookedAt;  // the changes word at the last attempt
    for (;;) {
        FutexWatch changed = Watch(changes);
        FutexWatch clock = Watch(MachineClockChanges());
        // Woken by the deadline with nothing changed since the last look: that look still holds.
        if (lookedAt == changed.seen && PassedMachineDeadline(deadline)) return WAIT_TIMEOUT;
        DWORD result = WAIT_FAILED;
        if (attempt(result)) return result;
        lookedAt = changed.seen;
        if (PassedMachineDeadline(deadline)) return WAIT_TIMEOUT;
        SleepOnFutexWords({changed, clock}, RealInstantOf(deadline));
    }
}

}  // namespace nrv
