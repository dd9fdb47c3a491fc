// The machine clock on Windows is the system's: the calendar time, and the boot as the tick
// count has it. The C runtime's time functions keep the 32-bit range of the runtime the agent
// was written for.
#include <windows.h>

#include <ctime>

#include "platform/include/nrv/extensions.h"

namespace nrv {
namespace {

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;

thread_local std::tm t_broken;

bool InRange(std::time_t t) {
    return t >= 0 && t <= kMachineTimeMax;
}

}  // namespace

std::int64_t MachineNowMicros() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
    return (ticks - kUnixEpochTicks) / 10;
}

std::int64_t MachineBootMicros() {
    return MachineNowMicros() - static_cast<std::int64_t>(GetTickCount64()) * 1000;
}

std::time_t MachineTime(std::time_t* out) {
    const std::time_t now = static_cast<std::time_t>(MachineNowMicros() / 1000000);
    if (out) *out = now;
    return now;
}

std::time_t MachineMktime(std::tm* localTime) {
    const std::time_t t = std::mktime(localTime);
    return InRange(t) ? t : -1;
}

std::tm* MachineLocaltime(const std::time_t* t) {
    if (!t || !InRange(*t) || localtime_s(&t_broken, t) != 0) return nullptr;
    return &t_broken;
}

std::tm* MachineGmtime(const std::time_t* t) {
    if (!t || !InRange(*t) || gmtime_s(&t_broken, t) != 0) return nullptr;
    return &t_broken;
}

}  // namespace nrv
