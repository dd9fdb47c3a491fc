// File times as one count of 100-nanosecond ticks since 1601-01-01 UTC.
#pragma once

#include <cstdint>

#include "platform/include/wintypes.h"

namespace nrv {

// 1970-01-01 00:00 UTC in file-time ticks.
constexpr std::uint64_t kFileTimeTicksAt1970 = 116444736000000000ULL;

std::uint64_t FileTimeTicks(const FILETIME& time);
FILETIME FileTimeFromTicks(std::uint64_t ticks);

}  // namespace nrv
