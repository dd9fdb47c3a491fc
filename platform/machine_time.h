// The machine's tick count and calendar: the Windows time functions, and the C library's time
// functions read on the machine clock (the host's C library would read the host's clock).
#pragma once

#include <ctime>

#include "platform/wintypes.h"

// Milliseconds since the machine booted; 32 bits, so it wraps after 49.7 days.
DWORD GetTickCount();
// In virtual mode, returns once the machine clock has moved `dwMilliseconds` (see docs/windows.md).
void Sleep(DWORD dwMilliseconds);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

namespace nrv {

// The C library's time functions on the machine clock and in the machine's time zone
// (MachineSettings::utcOffsetMinutes, no daylight saving). Like the 32-bit C runtime the agent
// was written for, they cover 1970-01-01 00:00:00 to 2038-01-19 03:14:07 UTC: MachineMktime gives
// -1 outside it, MachineLocaltime and MachineGmtime give nullptr. The two share one buffer per
// thread, as the C library's do.
constexpr std::time_t kMachineTimeMax = 0x7FFFFFFF;

std::time_t MachineTime(std::time_t* out);
std::time_t MachineMktime(std::tm* localTime);
std::tm* MachineLocaltime(const std::time_t* t);
std::tm* MachineGmtime(const std::time_t* t);

}  // namespace nrv
