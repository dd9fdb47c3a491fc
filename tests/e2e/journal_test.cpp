// A machine made with --journal: each event log entry of the agent also reaches the system
// journal, with its source, event id, type as priority, the message as the event log tool shows
// it, and its insertion strings. The journal runs in a private mount namespace of the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/hardware_description.h"
#include "tests/support/linux_fixture.h"
#include "tests/support/running_agent.h"

namespace {

using nlohmann::json;
using nrvtest::kAgentPatience;
using nrvtest::Matching;

constexpr const char* kJournald = "/lib/systemd/systemd-journald";

std::string WhyNotRunnable() {
    if (!std::filesystem::exists(std::filesystem::path(NRV_PAYLOAD_DIR) / "NRVALERT.EXE"))
        return "the agent program NRVALERT.EXE is not built";
    if (!std::filesystem::exists(kJournald)) return "systemd-journald is not installed";
    if (nrvtest::RunProgram({"/usr/bin/unshare", "-m", "--propagation", "private", "true"})
            .exitCode != 0)
        return "a private mount namespace needs privileges this test does not have";
    return "";
}

int Priority(const std::string& eventType) {
    return eventType == "error" ? 3 : eventType == "warning" ? 4 : 6;
}

TEST(JournalEndToEnd, EveryAlertEntryReachesTheJournal) {
    const std::string why = WhyNotRunnable();
    if (!why.empty()) GTEST_SKIP() << why;
    nrvtest::LinuxFixtureMachine fixture("laptop", {"--journal"});
    const auto& m = fixture.Machine();
    const auto out = m.Root().parent_path() / "journal.json";
    const std::string script = std::string(NRV_SOURCE_DIR) + "/tests/e2e/journal_namespace.sh";
    {
        nrvtest::RunningAgent agent(
            m, {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", script,
                NRVMACHINE_BIN, m.Root().string(), out.string()});
        ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
        auto batteryAlert = [&](std::uint32_t battery) {
            return nrvtest::WaitUntil(
                [&] {
                    auto notices = nrvtest::JsonLines(m.Tool({"notices", "--json"}).out);
                    return !Matching(notices,
                                     {{"channel", "snmp"}, {"type", 18}, {"value", battery}})
                                .empty();
                },
                kAgentPatience);
        };
        ASSERT_EQ(m.Tool({"clock", "advance", "120"}).exitCode, 0);
        ASSERT_TRUE(batteryAlert(1)) << agent.Err();
        fixture.Tree().Write("sys/class/power_supply/BAT0/energy_full", "42000000");
        ASSERT_EQ(m.Tool({"clock", "advance", "600"}).exitCode, 0);
        ASSERT_TRUE(batteryAlert(0)) << agent.Err();
    }
    const auto entries =
        nrvtest::JsonLines(m.Tool({"events", "--source", "NRVALERT", "--json"}).out);
    ASSERT_EQ(entries.size(), 2u);
    const auto records = nrvtest::JsonLines(nrvtest::ReadFileText(out));
    ASSERT_EQ(records.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const json& e = entries[i];
        const json& r = records[i];
        EXPECT_EQ(r["SYSLOG_IDENTIFIER"], "NRVALERT");
        EXPECT_EQ(r["NRV_SOURCE"], "NRVALERT");
        EXPECT_EQ(r["NRV_LOG"], "System");
        EXPECT_EQ(r["NRV_EVENT_ID"], std::to_string(e["eventId"].get<std::uint32_t>()));
        EXPECT_EQ(r["NRV_EVENT_CODE"], std::to_string(e["code"].get<int>()));
        EXPECT_EQ(r["NRV_RECORD"], std::to_string(e["record"].get<int>()));
        EXPECT_EQ(r["PRIORITY"], std::to_string(Priority(e["type"])));
        EXPECT_EQ(r["MESSAGE"], e["message"]);
        for (std::size_t s = 0; s < e["strings"].size(); ++s)
            EXPECT_EQ(r["NRV_STRING_" + std::to_string(s + 1)], e["strings"][s]);
    }
    // Both are battery degradation entries.
    for (const json& r : records) EXPECT_EQ(r["NRV_EVENT_ID"], std::to_string(0x800203F6u));
}

}  // namespace
