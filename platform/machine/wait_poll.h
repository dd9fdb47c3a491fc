// The wait loop of objects shared between processes: there are no condition variables across
// processes, so a waiter looks at the shared state again and again, a few real milliseconds
// apart, until it is satisfied or its time-out (in machine time) has passed.
#pragma once

#include <functional>

#include "platform/include/wintypes.h"

namespace nrv {

// Calls `attempt` until it returns true, then returns the result it stored; returns WAIT_TIMEOUT
// once `timeoutMs` of machine time have passed (never for INFINITE; after one attempt for 0).
DWORD PollWait(DWORD timeoutMs, const std::function<bool(DWORD& result)>& attempt);

}  // namespace nrv
