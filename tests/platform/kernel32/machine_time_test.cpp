#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/include/machine_time.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/user_timers.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/test_machine.h"

namespace {

// 2024-02-29 13:45:30.250 UTC
constexpr std::int64_t kLeapDay = 1709214330'250000;

void SetUtcOffset(const nrvtest::TestMachine& m, int minutes) {
    auto file = m.Root() / "machine.json";
    nlohmann::json j;
    std::ifstream(file) >> j;
    j["utcOffsetMinutes"] = minutes;
    std::ofstream(file) << j.dump();
    m.Select();
}

TEST(MachineTime, CalendarFollowsTheMachineClockAndTimeZone) {
    nrvtest::TestMachine m;
    SetUtcOffset(m, -180);
    nrv::MakeMachineClockVirtual(kLeapDay);
    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    EXPECT_EQ((std::vector<WORD>{utc.wYear, utc.wMonth, utc.wDay, utc.wDayOfWeek, utc.wHour,
                                 utc.wMinute, utc.wSecond, utc.wMilliseconds}),
              (std::vector<WORD>{2024, 2, 29, 4, 13, 45, 30, 250}));
    EXPECT_EQ(local.wHour, 10);
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    EXPECT_EQ(ticks, 116444736000000000ULL + static_cast<std::uint64_t>(kLeapDay) * 10);

    std::time_t now = nrv::MachineTime(nullptr);
    EXPECT_EQ(now, kLeapDay / 1000000);
    std::tm* broken = nrv::MachineLocaltime(&now);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->tm_hour, 10);
    std::tm copy = *broken;
    EXPECT_EQ(nrv::MachineMktime(&copy), now);  // local time converts back
    EXPECT_EQ(nrv::MachineGmtime(&now)->tm_hour, 13);
}

TEST(MachineTime, MktimeNormalisesAndKeepsTheThirtyTwoBitRange) {
    nrvtest::TestMachine m;
    struct Case {
        int year, month, day, hour;
        std::time_t expected;
    };
    const Case cases[] = {
        {1970, 1, 1, 0, 0},
        {2038, 1, 19, 3, 0x7FFFFFFF - 14 * 60 - 7},  // the last hour the 32-bit runtime reaches
        {2001, 13, 1, 0, 1009843200},                // month 13 is January of the next year
        {1969, 12, 31, 23, -1},                      // before 1970: the error value
        {2038, 1, 19, 4, -1},                        // past 2038-01-19 03:14:07
    };
    for (const auto& c : cases) {
        std::tm tm{};
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_isdst = -1;
        EXPECT_EQ(nrv::MachineMktime(&tm), c.expected) << c.year << "-" << c.month << "-" << c.day;
    }
    std::time_t before1970 = -1;
    EXPECT_EQ(nrv::MachineGmtime(&before1970), nullptr);
    EXPECT_EQ(nrv::MachineLocaltime(&before1970), nullptr);
}

TEST(MachineTime, SleepPassesTimeOnTheVirtualClock) {
    nrvtest::TestMachine m;
    nrv::MakeMachineClockVirtual(kLeapDay);
    // Inside AdvanceClock, a timer procedure that sleeps moves the clock itself.
    static DWORD sleptFrom = 0, sleptTo = 0;
    SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR id, DWORD) {
        sleptFrom = GetTickCount();
        Sleep(2000);
        sleptTo = GetTickCount();
        KillTimer(nullptr, id);
    });
    nrv::AdvanceClock(1000);
    EXPECT_EQ(sleptFrom, 1000u);
    EXPECT_EQ(sleptTo, 3000u);
    // Elsewhere a sleeper waits for the clock to move; when nothing moves it, it moves it.
    DWORD before = GetTickCount();
    std::thread([] { Sleep(500); }).join();
    EXPECT_EQ(GetTickCount() - before, 500u);
}

}  // namespace
