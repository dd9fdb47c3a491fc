#include "platform/include/machine_time.h"
#include "platform/include/nrv/extensions.h"

#include <chrono>
#include <thread>

#include "platform/base/error_mapping.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"

namespace nrv {
namespace {

// Between 1601-01-01 (FILETIME's origin) and 1970-01-01, in 100 ns units.
constexpr std::uint64_t kFileTimeTo1970 = 116444736000000000ULL;
// A sleeper on a virtual clock that nobody moves for this long moves it itself.
constexpr auto kStandingClockGrace = std::chrono::milliseconds(20);

thread_local std::tm t_timeBuffer;

std::int64_t LocalOffsetSeconds() {
    return static_cast<std::int64_t>(Machine::Current().Settings().utcOffsetMinutes) * 60;
}

void FillSystemTime(std::int64_t micros, LPSYSTEMTIME out) {
    std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    out->wYear = static_cast<WORD>(tm.tm_year + 1900);
    out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out->wDay = static_cast<WORD>(tm.tm_mday);
    out->wHour = static_cast<WORD>(tm.tm_hour);
    out->wMinute = static_cast<WORD>(tm.tm_min);
    out->wSecond = static_cast<WORD>(tm.tm_sec);
    out->wMilliseconds = static_cast<WORD>((micros / 1000) % 1000);
}

std::tm* BreakDown(std::time_t t, std::int64_t offsetSeconds) {
    if (t < 0 || t > kMachineTimeMax) return nullptr;
    std::time_t shifted = static_cast<std::time_t>(t + offsetSeconds);
    gmtime_r(&shifted, &t_timeBuffer);
    t_timeBuffer.tm_isdst = 0;
    return &t_timeBuffer;
}

void SleepOnVirtualClock(DWORD ms) {
    std::int64_t target = MachineNowMicros() + static_cast<std::int64_t>(ms) * 1000;
    if (ThisThreadDrivesClock()) {
        RaiseVirtualMicros(target);
        return;
    }
    // Another thread or process may be driving the clock: give it the chance to move time, and
    // move it ourselves only when it stands still.
    std::int64_t seen = MachineNowMicros();
    auto stillSince = std::chrono::steady_clock::now();
    for (;;) {
        FutexWatch clock = Watch(MachineClockChanges());
        std::int64_t now = MachineNowMicros();
        if (now >= target) return;
        if (now != seen) {
            seen = now;
            stillSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - stillSince >= kStandingClockGrace) {
            RaiseVirtualMicros(target);
            return;
        }
        SleepOnFutexWords({clock}, stillSince + kStandingClockGrace);
    }
}

}  // namespace

std::time_t MachineTime(std::time_t* out) {
    std::time_t now = ApiCall(ApiFamily::Other, std::time_t{-1}, [] {
        return static_cast<std::time_t>(MachineNowMicros() / 1000000);
    });
    if (out) *out = now;
    return now;
}

std::time_t MachineMktime(std::tm* localTime) {
    if (!localTime) return -1;
    std::tm copy = *localTime;
    std::time_t asUtc = timegm(&copy);  // normalises the fields, independent of the host's zone
    std::int64_t offset = 0;
    if (!ApiCall(ApiFamily::Other, [&] { offset = LocalOffsetSeconds(); })) return -1;
    std::time_t t = static_cast<std::time_t>(asUtc - offset);
    if (t < 0 || t > kMachineTimeMax) return -1;
    copy.tm_isdst = 0;
    *localTime = copy;
    return t;
}

std::tm* MachineLocaltime(const std::time_t* t) {
    std::int64_t offset = 0;
    if (!t || !ApiCall(ApiFamily::Other, [&] { offset = LocalOffsetSeconds(); })) return nullptr;
    return BreakDown(*t, offset);
}

std::tm* MachineGmtime(const std::time_t* t) {
    return t ? BreakDown(*t, 0) : nullptr;
}

}  // namespace nrv

DWORD GetTickCount() {
    return nrv::ApiCall(nrv::ApiFamily::Other, DWORD{0}, [] { return nrv::MachineTickCount(); });
}

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    // Without a machine to keep time by it returns at once, with the last error set.
    nrv::ApiCall(nrv::ApiFamily::Other, [&] {
        if (nrv::MachineClockIsVirtual()) {
            nrv::SleepOnVirtualClock(dwMilliseconds);
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            nrv::RealMicrosFor(static_cast<std::int64_t>(dwMilliseconds) * 1000)));
    });
}

// Without a machine to keep time by, the times are all zero and the last error is set.
void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    *lpSystemTime = SYSTEMTIME{};
    nrv::ApiCall(nrv::ApiFamily::Other,
                 [&] { nrv::FillSystemTime(nrv::MachineNowMicros(), lpSystemTime); });
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    *lpSystemTime = SYSTEMTIME{};
    nrv::ApiCall(nrv::ApiFamily::Other, [&] {
        nrv::FillSystemTime(nrv::MachineNowMicros() + nrv::LocalOffsetSeconds() * 1000000,
                            lpSystemTime);
    });
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    *lpSystemTimeAsFileTime = FILETIME{};
    std::int64_t now = 0;
    if (!nrv::ApiCall(nrv::ApiFamily::Other, [&] { now = nrv::MachineNowMicros(); })) return;
    std::uint64_t ft = nrv::kFileTimeTo1970 + static_cast<std::uint64_t>(now) * 10;
    lpSystemTimeAsFileTime->dwLowDateTime = static_cast<DWORD>(ft & 0xFFFFFFFFu);
    lpSystemTimeAsFileTime->dwHighDateTime = static_cast<DWORD>(ft >> 32);
}
