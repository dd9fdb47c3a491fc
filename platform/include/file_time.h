// File times (100-nanosecond ticks since 1601-01-01 UTC) and their calendar form.
#pragma once

#include "platform/include/wintypes.h"

// Fails with ERROR_INVALID_PARAMETER for a time with the top bit set (past the year 30828).
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// Fails with ERROR_INVALID_PARAMETER for a field out of range; wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// UTC to the machine's local time (its settings' utcOffsetMinutes).
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
