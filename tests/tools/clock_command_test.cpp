#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/machine_clock.h"
#include "tests/support/test_machine.h"

namespace {

constexpr std::int64_t kSecond = 1000000;

TEST(ClockTool, VirtualStartsWhereToldAndAdvanceMovesEveryProcessesClock) {
    nrvtest::TestMachine m;
    auto shown = m.Tool({"clock", "show"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("mode     real"), std::string::npos) << shown.out;

    auto made = m.Tool({"clock", "virtual", "978307200"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("time     2001-01-01T00:00:00.000Z"), std::string::npos) << made.out;
    EXPECT_TRUE(nrv::MachineClockIsVirtual());
    EXPECT_EQ(nrv::MachineNowMicros(), 978307200 * kSecond);
    EXPECT_EQ(nrv::MachineTickCount(), 0u);

    ASSERT_EQ(m.Tool({"clock", "advance", "180"}).exitCode, 0);
    auto advanced = m.Tool({"clock", "advance", "0.25"});
    ASSERT_EQ(advanced.exitCode, 0) << advanced.err;
    EXPECT_NE(advanced.out.find("ticks    180250 ms"), std::string::npos) << advanced.out;
    EXPECT_EQ(nrv::MachineNowMicros(), (978307200 + 180) * kSecond + 250000);

    // Without a start the virtual clock stands at the time it had.
    ASSERT_EQ(m.Tool({"clock", "virtual"}).exitCode, 0);
    EXPECT_EQ(nrv::MachineNowMicros(), (978307200 + 180) * kSecond + 250000);
}

TEST(ClockTool, RealRunsOnFromWhereTheVirtualClockStood) {
    nrvtest::TestMachine m;
    ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"clock", "advance", "60"}).exitCode, 0);
    const std::int64_t stood = (978307200 + 60) * kSecond;
    auto real = m.Tool({"clock", "real"});
    ASSERT_EQ(real.exitCode, 0) << real.err;
    EXPECT_NE(real.out.find("mode     real"), std::string::npos) << real.out;
    EXPECT_FALSE(nrv::MachineClockIsVirtual());
    // Time scale 1: it has moved on by no more than the real time since.
    const std::int64_t now = nrv::MachineNowMicros();
    EXPECT_GE(now, stood);
    EXPECT_LT(now, stood + 60 * kSecond);
    EXPECT_GE(nrv::MachineTickCount(), 60000u);  // the boot time stayed
    EXPECT_EQ(m.Tool({"clock", "advance", "1"}).exitCode, 1);
    // A real clock stays as it is.
    ASSERT_EQ(m.Tool({"clock", "real"}).exitCode, 0);
    EXPECT_FALSE(nrv::MachineClockIsVirtual());
}

TEST(ClockTool, BadArgumentsAreRefusedAndTheClockLeftAlone) {
    nrvtest::TestMachine m;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"clock"}, 2, "needs show, virtual, advance or real"},
        {{"clock", "real", "now"}, 2, "real takes no arguments"},
        {{"clock", "stop"}, 2, "unknown action stop"},
        {{"clock", "show", "now"}, 2, "show takes no arguments"},
        {{"clock", "virtual", "-5"}, 2, "START must be seconds"},
        {{"clock", "virtual", "0x10"}, 2, "START must be seconds"},
        {{"clock", "virtual", "1", "2"}, 2, "at most a start time"},
        {{"clock", "advance"}, 2, "advance needs SECONDS"},
        {{"clock", "advance", "1.5.0"}, 2, "SECONDS must be seconds"},
        {{"clock", "advance", "1."}, 2, "SECONDS must be seconds"},
        {{"clock", "advance", "0.0000001"}, 2, "SECONDS must be seconds"},
        {{"clock", "advance", "9999999999999"}, 2, "SECONDS is too large"},
        {{"clock", "advance", "10"}, 1, "the clock is real"},
    };
    for (const Case& c : cases) {
        auto r = m.Tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
    EXPECT_FALSE(nrv::MachineClockIsVirtual());
}

}  // namespace
