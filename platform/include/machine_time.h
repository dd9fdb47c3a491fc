// The machine's tick count and calendar: the Windows time functions on the machine clock. The C
// library's time functions on the same clock are platform extensions (nrv_extensions.h).
#pragma once

#include "platform/include/wintypes.h"

// Milliseconds since the machine booted; 32 bits, so it wraps after 49.7 days.
DWORD GetTickCount();
// In virtual mode, returns once the machine clock has moved `dwMilliseconds` (see docs/windows.md).
void Sleep(DWORD dwMilliseconds);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
