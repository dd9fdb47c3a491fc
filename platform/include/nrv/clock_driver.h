// Driving the virtual machine clock from a test: time moves from one due timer of the calling
// thread to the next, and each is dispatched in order, with no real waiting.
#pragma once

#include "platform/include/wintypes.h"

namespace nrv {

// Moves the virtual clock `ms` milliseconds forward, stopping at each timer of the calling thread
// that falls due on the way and dispatching it (and whatever else the thread's queue holds then).
// A WM_QUIT stays queued for the thread's own loop. Throws std::logic_error when the machine's
// clock is not virtual.
void AdvanceClock(DWORD ms);
// Dispatches what the calling thread's queue holds now: sent and posted messages, painting and
// due timers. Returns false when a WM_QUIT is waiting (it stays queued).
bool PumpMessages();
// Whether the calling thread is inside AdvanceClock (a Sleep there moves the clock itself).
bool ThisThreadDrivesClock();

}  // namespace nrv
