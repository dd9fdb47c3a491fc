// File times (100-nanosecond ticks since 1601-01-01 UTC) and their calendar form.
#pragma once

#include <cstdint>

#include "platform/include/wintypes.h"

namespace nrv {

// 1970-01-01 00:00 UTC in file-time ticks.
constexpr std::uint64_t kFileTimeTicksAt1970 = 116444736000000000ULL;

std::uint64_t FileTimeTicks(const FILETIME& time);
FILETIME FileTimeFromTicks(std::uint64_t ticks);

}  // namespace nrv

// Fails with ERROR_INVALID_PARAMETER for a time with the top bit set (past the year 30828).
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// Fails with ERROR_INVALID_PARAMETER for a field out of range; wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// UTC to the machine's local time (its settings' utcOffsetMinutes).
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
