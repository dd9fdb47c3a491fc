#include "platform/machine/wait_poll.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/include/handles.h"
#include "platform/machine/machine_clock.h"

namespace nrv {
namespace {

constexpr std::int64_t kFirstPollMicros = 500;
constexpr std::int64_t kLongestPollMicros = 8000;

}  // namespace

DWORD PollWait(DWORD timeoutMs, const std::function<bool(DWORD& result)>& attempt) {
    const bool forever = timeoutMs == INFINITE;
    const std::int64_t deadline = forever ? 0 : MachineNowMicros() + std::int64_t{timeoutMs} * 1000;
    std::int64_t pause = kFirstPollMicros;
    for (;;) {
        DWORD result = WAIT_FAILED;
        if (attempt(result)) return result;
        std::int64_t sleepMicros = pause;
        if (!forever) {
            std::int64_t left = deadline - MachineNowMicros();
            if (left <= 0) return WAIT_TIMEOUT;
            // On the real clock, do not sleep past the deadline; the virtual clock moves on its
            // own.
            if (!MachineClockIsVirtual())
                sleepMicros = std::clamp(RealMicrosFor(left), std::int64_t{50}, pause);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(sleepMicros));
        pause = std::min(pause * 2, kLongestPollMicros);
    }
}

}  // namespace nrv
