// A running agent on a machine with a virtual clock: a drive that starts failing is reported at
// the next poll, once, on the broadcast, to the SNMP agent extension, in the event log and to
// the DMI library.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/running_agent.h"

namespace {

using nlohmann::json;

constexpr auto kRealSeconds = nrvtest::kAgentPatience;
using nrvtest::JsonLines;
using nrvtest::Matching;
using nrvtest::RunningAgent;

TEST(DriveAlertEndToEnd, AFailurePredictedDriveIsReportedOnceAtTheNextPoll) {
    if (!std::filesystem::exists(std::filesystem::path(NRV_PAYLOAD_DIR) / "NRVALERT.EXE"))
        GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
    nrvtest::TestMachine m;
    ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
    // Drive 1 (E:) already reports CRC errors: its alert at the first poll shows the poll ran.
    ASSERT_EQ(m.Tool({"hw", "set", "ide/1/status", "crc-errors"}).exitCode, 0);

    nrvtest::BackgroundRun listener(m.Root(), {"listen", "--name", "HARDWARE ALERT", "--json"});
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return m.Tool({"windows"}).out.find("nrvmachine listen") != std::string::npos; },
        kRealSeconds));
    RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();

    auto notices = [&] { return JsonLines(m.Tool({"notices", "--json"}).out); };
    auto broadcasts = [&] { return JsonLines(listener.Out()); };
    auto events = [&] {
        return JsonLines(m.Tool({"events", "--source", "NRVALERT", "--json"}).out);
    };

    // The first IDE tick, three minutes after start: probe, reset, first poll.
    ASSERT_EQ(m.Tool({"clock", "advance", "180"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            return !Matching(broadcasts(), {{"wParam", 16}}).empty() &&
                   !Matching(notices(), {{"channel", "snmp"}, {"type", 16}}).empty();
        },
        kRealSeconds))
        << agent.Err();
    EXPECT_EQ(Matching(broadcasts(), {{"wParam", 16}, {"lParam", 0x4000010}}).size(), 1u);
    EXPECT_EQ(Matching(notices(), {{"channel", "snmp"}, {"type", 16}, {"value", 0x4000010}}).size(),
              1u);
    EXPECT_TRUE(Matching(notices(), {{"channel", "dmi"}, {"type", 16}}).empty());

    // Drive 0 (C: and D:) starts failing; the next IDE poll comes after "DrivePollFreq", 120
    // minutes by default.
    ASSERT_EQ(m.Tool({"hw", "set", "ide/0/status", "failure-predicted"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"clock", "advance", "7200"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            return !Matching(broadcasts(), {{"wParam", 1}}).empty() &&
                   !Matching(notices(), {{"channel", "dmi"}, {"type", 1}}).empty();
        },
        kRealSeconds))
        << agent.Err();
    const auto alerts = Matching(broadcasts(), {{"wParam", 1}});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["lParam"], 0xC);
    EXPECT_EQ(alerts[0]["name"], "HARDWARE ALERT");
    const auto snmp = Matching(notices(), {{"channel", "snmp"}, {"type", 1}});
    ASSERT_EQ(snmp.size(), 1u);
    EXPECT_EQ(snmp[0]["value"], 0xC);
    const auto dmi = Matching(notices(), {{"channel", "dmi"}, {"type", 1}});
    ASSERT_EQ(dmi.size(), 1u);
    EXPECT_EQ(dmi[0]["argument"], 0x10000);  // drive 0, an IDE drive
    // Written before the DMI event, so it is there by now.
    EXPECT_EQ(Matching(events(), {{"eventId", 0x800203EB}}).size(), 1u);
    // Drive 1 was not reported again: its status did not change.
    EXPECT_EQ(Matching(broadcasts(), {{"wParam", 16}}).size(), 1u);
    EXPECT_EQ(Matching(events(), {{"eventId", 0x800203F5}}).size(), 1u);
}

}  // namespace
