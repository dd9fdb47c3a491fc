// The memory sockets the hardware reports: sockets 0, 1, 2, ... up to the first one the library
// answers with "no such socket", each with its module freshly queried.
#pragma once

#include <functional>

#include "agent/devices/memory_module_info.h"
#include "platform/include/wintypes.h"

// The socket input is one byte, so a library that never ends the enumeration is cut off after
// socket 255.
inline constexpr DWORD kMaxMemorySockets = 256;

// Calls `visit` for each reported socket in order, `answered` true when the hardware described
// its module; a socket whose query fails otherwise is visited with the record as the failed
// query left it and `answered` false. Stops early when `visit` returns false and then returns
// false.
bool ForEachMemorySocket(
    const std::function<bool(BYTE socket, const CMemoryModuleInfo& module, bool answered)>& visit);
