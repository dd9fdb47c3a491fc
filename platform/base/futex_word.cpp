#include "platform/base/futex_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace nrv {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

void BumpFutexWord(FutexWord word) {
    word.word->fetch_add(1, std::memory_order_acq_rel);
    int op = word.shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE;
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word.word), op, INT_MAX, nullptr, nullptr,
            0);
}

void SleepOnFutexWords(std::initializer_list<FutexWatch> watches,
                       std::optional<std::chrono::steady_clock::time_point> until) {
    struct futex_waitv waiters[4] = {};
    unsigned count = 0;
    for (const auto& w : watches) {
        if (count == std::size(waiters)) break;
        waiters[count].val = w.seen;
        waiters[count].uaddr = reinterpret_cast<std::uintptr_t>(w.word.word);
        waiters[count].flags = FUTEX_32 | (w.word.shared ? 0 : FUTEX_PRIVATE_FLAG);
        ++count;
    }
    timespec deadline{};
    timespec* timeout = nullptr;
    if (until) {
        // The steady clock is CLOCK_MONOTONIC, the clock the wait's absolute time-out reads.
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until->time_since_epoch());
        deadline.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
        deadline.tv_nsec = static_cast<long>(ns.count() % 1000000000);
        if (ns.count() < 0) deadline = {};
        timeout = &deadline;
    }
    // Woken, moved on, timed out or interrupted: the caller looks again in every case.
    syscall(SYS_futex_waitv, waiters, count, 0, timeout, CLOCK_MONOTONIC);
}

}  // namespace nrv
