// HKEY_PERFORMANCE_DATA: the Process object of Windows NT's performance data, built from the
// machine's process table each time it is asked for.
#pragma once

#include "platform/include/registry.h"

namespace nrv {

inline constexpr DWORD kProcessObjectIndex = 230;
inline constexpr DWORD kIdProcessCounterIndex = 784;

// RegQueryValueEx on HKEY_PERFORMANCE_DATA.
LONG QueryPerformanceData(LPCSTR valueName, LPDWORD type, LPBYTE data, LPDWORD size);

}  // namespace nrv
