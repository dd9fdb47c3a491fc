// The agent on machines whose hardware library reads a Linux machine's files: the fixtures'
// own faults are reported at the first polls, and a file that changes (a battery's full
// charge, an EDAC count, an intrusion alarm) is reported at the next poll or check.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/linux_fixture.h"
#include "tests/support/running_agent.h"

namespace {

using nlohmann::json;
using nrvtest::kAgentPatience;
using nrvtest::Matching;

const std::string kSettingsKey = "HKLM\\System\\CurrentControlSet\\Services\\NRVALERT";

bool AgentBuilt() {
    return std::filesystem::exists(std::filesystem::path(NRV_PAYLOAD_DIR) / "NRVALERT.EXE");
}

std::vector<json> SnmpNotices(const nrvtest::TestMachine& m, int type) {
    return Matching(nrvtest::JsonLines(m.Tool({"notices", "--json"}).out),
                    {{"channel", "snmp"}, {"type", type}});
}

// Waits for the SNMP notice of alert `type` with `value`.
bool WaitForAlert(const nrvtest::TestMachine& m, int type, std::uint32_t value) {
    return nrvtest::WaitUntil(
        [&] {
            return !Matching(SnmpNotices(m, type), {{"value", value}}).empty();
        },
        kAgentPatience);
}

void Advance(const nrvtest::TestMachine& m, int seconds) {
    ASSERT_EQ(m.Tool({"clock", "advance", std::to_string(seconds)}).exitCode, 0);
}

TEST(LinuxHardwareAlerts, DesktopReportsItsFailingDrive) {
    if (!AgentBuilt()) GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
    nrvtest::TestMachine m(
        {"--hardware", "linux:" + nrvtest::LinuxFixturePath("desktop").string()});
    ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
    nrvtest::RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    Advance(m, 180);  // the first drive tick
    // Drive 1 holds /home, the third file system of the mount table on a disk: E:.
    ASSERT_TRUE(WaitForAlert(m, 1, (1u << 26) | (1u << 4))) << agent.Err();
    EXPECT_EQ(SnmpNotices(m, 1).size(), 1u);
    EXPECT_TRUE(SnmpNotices(m, 0).empty()) << "the healthy drive raises nothing";
    const auto events =
        nrvtest::JsonLines(m.Tool({"events", "--source", "NRVALERT", "--json"}).out);
    const auto failing = Matching(events, {{"eventId", 0x800203EB}});
    ASSERT_EQ(failing.size(), 1u);
    EXPECT_NE(failing[0]["message"].get<std::string>().find("E:"), std::string::npos)
        << failing[0]["message"];
}

TEST(LinuxHardwareAlerts, LaptopBatteriesAtTheirPolls) {
    if (!AgentBuilt()) GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
    nrvtest::LinuxFixtureMachine fixture("laptop");
    const auto& m = fixture.Machine();
    nrvtest::RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    Advance(m, 120);  // the first battery tick: the second battery is worn
    ASSERT_TRUE(WaitForAlert(m, 18, 1)) << agent.Err();
    fixture.Tree().Write("sys/class/power_supply/BAT0/energy_full", "42000000");
    Advance(m, 600);  // "BatteryPollFreq", 10 minutes
    ASSERT_TRUE(WaitForAlert(m, 18, 0)) << agent.Err();
    EXPECT_EQ(SnmpNotices(m, 18).size(), 2u);
}

TEST(LinuxHardwareAlerts, ServerProcessorAndMemoryErrors) {
    if (!AgentBuilt()) GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
    nrvtest::LinuxFixtureMachine fixture("server");
    const auto& m = fixture.Machine();
    nrvtest::RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    Advance(m, 180);  // the first CPU tick: package 1 has counted threshold interrupts
    ASSERT_TRUE(WaitForAlert(m, 15, 1)) << agent.Err();
    // Memory (source 5) is polled when another program asks for the device information; the
    // agent serves the request once the other sources' first ticks have passed.
    auto pollMemoryUntil = [&](std::uint32_t module) {
        return nrvtest::WaitUntil(
            [&] {
                m.Tool({"post", "NRVHCI:  Device info requested", "5", "0"});
                return !Matching(SnmpNotices(m, 8), {{"value", module}}).empty();
            },
            kAgentPatience);
    };
    ASSERT_TRUE(pollMemoryUntil(1)) << agent.Err();  // DIMM_A2
    fixture.Tree().Write("sys/devices/system/edac/mc/mc0/dimm3/dimm_ce_count", "12");
    ASSERT_TRUE(pollMemoryUntil(3)) << agent.Err();  // DIMM_B2
    EXPECT_EQ(SnmpNotices(m, 8).size(), 2u);
}

// The server's cover alarm was set before the agent was installed: its first start reports it
// at the cover check, and a restart does not report it again.
TEST(LinuxHardwareAlerts, ServerCoverAlreadyOpenAtTheFirstStart) {
    if (!AgentBuilt()) GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
    nrvtest::LinuxFixtureMachine fixture("server");
    const auto& m = fixture.Machine();
    {
        nrvtest::RunningAgent agent(m);
        ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
        Advance(m, 180);  // the cover check
        ASSERT_TRUE(nrvtest::WaitUntil([&] { return !SnmpNotices(m, 5).empty(); }, kAgentPatience))
            << agent.Err();
    }
    nrvtest::RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    Advance(m, 180);
    // Each start reports package 1's errors at its first CPU tick, beside the cover check.
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return SnmpNotices(m, 15).size() == 2; }, kAgentPatience))
        << agent.Err();
    EXPECT_EQ(SnmpNotices(m, 5).size(), 1u) << "the removal is reported once";
}

TEST(LinuxHardwareAlerts, ServerIntrusionAtTheNextStart) {
    if (!AgentBuilt()) GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
    nrvtest::LinuxFixtureMachine fixture("server");
    const auto& m = fixture.Machine();
    const std::string alarm = "sys/class/hwmon/hwmon0/intrusion0_alarm";
    fixture.Tree().Write(alarm, "0");
    {
        nrvtest::RunningAgent agent(m);
        ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
        Advance(m, 180);  // the cover check stores the baseline
        ASSERT_TRUE(nrvtest::WaitUntil(
            [&] {
                return m.Tool({"reg", "query", kSettingsKey, "/v", "HoodRemovedTimeStamp"})
                           .exitCode == 0;
            },
            kAgentPatience))
            << agent.Err();
    }
    EXPECT_TRUE(SnmpNotices(m, 5).empty());
    fixture.Tree().Write(alarm, "1");
    nrvtest::RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    Advance(m, 180);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return !SnmpNotices(m, 5).empty(); }, kAgentPatience))
        << agent.Err();
    EXPECT_EQ(SnmpNotices(m, 5).size(), 1u);
}

}  // namespace
