// What the agent did through the built-in system modules, for tests to read: KERNEL32.DLL's
// RegisterServiceProcess (Windows 95/98 only) and IMM32.DLL's ImmDisableIme.
#pragma once

#include <optional>

#include "platform/include/wintypes.h"

#define RSP_UNREGISTER_SERVICE 0u
#define RSP_SIMPLE_SERVICE 1u

namespace nrv {

// True while this process has registered itself as a service process, which hides it from the
// task list of Windows 95/98.
bool IsRegisteredServiceProcess();

// The thread id of the last ImmDisableIme call in this process (0: the calling thread,
// 0xFFFFFFFF: every thread), or nullopt when there was none.
std::optional<DWORD> ImeDisabledThreadId();

}  // namespace nrv
