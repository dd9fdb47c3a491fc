// A machine made with --alertmanager: its SNMP agent pushes the agent's alerts to a real
// Alertmanager started by the test, and ends them when the hardware is back to normal.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/alertmanager.h"
#include "tests/support/running_agent.h"

namespace {

using nlohmann::json;
using nrvtest::kAgentPatience;

std::string WhyNotRunnable() {
    if (!std::filesystem::exists(std::filesystem::path(NRV_PAYLOAD_DIR) / "NRVALERT.EXE"))
        return "the agent program NRVALERT.EXE is not built";
    return nrvtest::WhyNoAlertmanager();
}

json DriveAlert(nrvtest::Alertmanager& am) {
    const json alerts = am.Alerts();
    for (const auto& a : alerts)
        if (a.value("labels", json::object()).value("alertname", "") == "DriveFailurePredicted")
            return a;
    return nullptr;
}

TEST(AlertmanagerPush, TheAgentsAlertReachesAlertmanagerAndEndsWhenTheDriveRecovers) {
    const std::string why = WhyNotRunnable();
    if (!why.empty()) GTEST_SKIP() << why;
    const auto dir = nrvtest::MakeTempDir("nrv-am-e2e");
    {
        nrvtest::Alertmanager am(dir, nrvtest::FreeTcpPort());
        nrvtest::TestMachine m(
            {"--snmp-extension", "--computer", "NRVPC-17", "--alertmanager", am.Url()});
        ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
        ASSERT_EQ(m.Tool({"hw", "set", "ide/1/status", "failure-predicted"}).exitCode, 0);
        ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
        ASSERT_TRUE(nrvtest::WaitUntil(
            [&] {
                return m.Tool({"sc", "query", "SNMP"}).out.find("RUNNING") != std::string::npos;
            },
            kAgentPatience));
        {
            nrvtest::RunningAgent agent(m);
            ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
            ASSERT_EQ(m.Tool({"clock", "advance", "180"}).exitCode, 0);  // the first drive poll
            ASSERT_TRUE(
                nrvtest::WaitUntil([&] { return !DriveAlert(am).is_null(); }, kAgentPatience))
                << agent.Err();
            const json alert = DriveAlert(am);
            EXPECT_EQ(alert["labels"]["computer"], "NRVPC-17");
            EXPECT_EQ(alert["labels"]["machine"], m.Root().filename().string());
            EXPECT_EQ(alert["labels"]["severity"], "critical");
            EXPECT_EQ(alert["labels"]["item"], "drive 1 E:");

            ASSERT_EQ(m.Tool({"hw", "set", "ide/1/status", "normal"}).exitCode, 0);
            ASSERT_EQ(m.Tool({"clock", "advance", "7200"}).exitCode, 0);  // the next drive poll
            ASSERT_TRUE(
                nrvtest::WaitUntil([&] { return DriveAlert(am).is_null(); }, kAgentPatience))
                << agent.Err();
            EXPECT_EQ(am.Received("resolved"), 1);
        }
        const json status = json::parse(m.Tool({"status", "--json"}).out);
        EXPECT_EQ(status["alertmanagerPushes"]["firing"], 1);
        EXPECT_EQ(status["alertmanagerPushes"]["resolved"], 1);
        m.Tool({"shutdown"});
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
