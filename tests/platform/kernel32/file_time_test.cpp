#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/include/file_time.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/file_time_ticks.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

SYSTEMTIME Date(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
    return SYSTEMTIME{y, mo, 0, d, h, mi, s, ms};
}

TEST(FileTime, ConvertsBothWaysAcrossTheCalendar) {
    struct Case {
        std::uint64_t ticks;
        SYSTEMTIME time;
        WORD dayOfWeek;
    } cases[] = {
        {0, Date(1601, 1, 1), 1},
        {nrv::kFileTimeTicksAt1970, Date(1970, 1, 1), 4},
        {125'651'028'304'560'000ULL, Date(1999, 3, 5, 10, 20, 30, 456), 5},
        {125'963'424'000'000'000ULL, Date(2000, 3, 1), 3},
        {125'962'560'000'000'000ULL, Date(2000, 2, 29), 2},
        {0x7FFFFFFFFFFFFFFFULL, Date(30828, 9, 14, 2, 48, 5, 477), 4},
    };
    for (const auto& c : cases) {
        FILETIME ft = nrv::FileTimeFromTicks(c.ticks);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.ticks;
        EXPECT_EQ(st.wYear, c.time.wYear) << c.ticks;
        EXPECT_EQ(st.wMonth, c.time.wMonth) << c.ticks;
        EXPECT_EQ(st.wDay, c.time.wDay) << c.ticks;
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek) << c.ticks;
        EXPECT_EQ(st.wHour, c.time.wHour) << c.ticks;
        EXPECT_EQ(st.wMinute, c.time.wMinute) << c.ticks;
        EXPECT_EQ(st.wSecond, c.time.wSecond) << c.ticks;
        EXPECT_EQ(st.wMilliseconds, c.time.wMilliseconds) << c.ticks;
        if (c.time.wYear > 30827) continue;  // representable as a file time, not as a system time
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &back)) << c.ticks;
        EXPECT_EQ(nrv::FileTimeTicks(back), c.ticks - c.ticks % 10'000) << c.ticks;
    }
}

TEST(FileTime, RefusesWhatIsOutOfRange) {
    FILETIME top = nrv::FileTimeFromTicks(0x8000000000000000ULL);
    SYSTEMTIME st{};
    EXPECT_FALSE(FileTimeToSystemTime(&top, &st));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    const SYSTEMTIME bad[] = {Date(1999, 2, 29),
                              Date(1999, 13, 1),
                              Date(1999, 4, 31),
                              Date(1999, 1, 1, 24),
                              Date(1999, 1, 1, 0, 60),
                              Date(1999, 1, 1, 0, 0, 60),
                              Date(1999, 1, 1, 0, 0, 0, 1000),
                              Date(1600, 12, 31),
                              Date(1999, 0, 1)};
    for (const auto& t : bad) {
        FILETIME ft{1, 1};
        EXPECT_FALSE(SystemTimeToFileTime(&t, &ft)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(ft.dwLowDateTime, 1u);
    }
}

TEST(FileTime, LocalTimeFollowsTheMachinesTimeZone) {
    nrvtest::TestMachine m;
    nlohmann::json settings;
    std::ifstream(m.Root() / "machine.json") >> settings;
    settings["utcOffsetMinutes"] = -180;
    std::ofstream(m.Root() / "machine.json") << settings.dump();
    m.Select();

    SYSTEMTIME utc = Date(1999, 3, 5, 1, 30);
    FILETIME ft{}, local{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local));
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
    EXPECT_EQ(st.wDay, 4);
    EXPECT_EQ(st.wHour, 22);
    EXPECT_EQ(st.wMinute, 30);
    FILETIME early = nrv::FileTimeFromTicks(60);  // three hours before 1601 cannot be
    EXPECT_FALSE(FileTimeToLocalFileTime(&early, &local));
}

}  // namespace
