/*
 * Moves the virtual clock forward in steps, handling the thread's messages at each timer's due
 * moment before time goes further.
 */
#include "platform/include/nrv/clock_driver.h"

#include <stdexcept>

#include "platform/include/user_messages.h"
#include "platform/machine/machine_clock.h"
#include "platform/user32/windows/thread_queue.h"

namespace nrv {

bool PumpMessages() {
    for (;;) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return true;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the thread's loop
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void AdvanceClock(DWORD ms) {
    if (!MachineClockIsVirtual())
        throw std::logic_error("AdvanceClock needs the virtual machine clock");
    DrivingTheClock driving;
    std::int64_t target = MachineNowMicros() + static_cast<std::int64_t>(ms) * 1000;
    auto queue = CurrentThreadQueue();
    if (!PumpMessages()) {
        RaiseVirtualMicros(target);
        return;
    }
    for (;;) {
        // Asked anew each round, so a timer set by a handler is met too if it falls due by the
        // target. Advancing 1000 ms with timers due at 400 and 800 stops at 400, 800 and then
        // 1000.
        auto due = queue->NextTimerDue();
        if (!due || *due > target) break;
        RaiseVirtualMicros(*due);
        if (!PumpMessages()) break;
    }
    RaiseVirtualMicros(target);
    PumpMessages();
}

}  // namespace nrv
