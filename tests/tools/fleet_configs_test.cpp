// The fleet's Prometheus rules, Prometheus configuration and Alertmanager configuration in
// peers/fleet, read by the managers' own checkers (Debian's prometheus and
// prometheus-alertmanager, which ./nrv deps installs).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_machine.h"

namespace {

const std::filesystem::path kFleet = std::filesystem::path(NRV_SOURCE_DIR) / "peers/fleet";

void Check(const std::vector<std::string>& command, const std::string& expected) {
    if (!std::filesystem::exists(command[0]))
        GTEST_SKIP() << command[0] << " is not installed (./nrv deps installs it)";
    const auto r = nrvtest::RunProgram(command);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(expected), std::string::npos) << r.out << r.err;
}

TEST(FleetConfigs, TheRulesPassPromtool) {
    Check({"/usr/bin/promtool", "check", "rules", (kFleet / "nrv-alerts.rules.yml").string()},
          "SUCCESS: 4 rules found");
}

TEST(FleetConfigs, ThePrometheusConfigurationPassesPromtool) {
    Check({"/usr/bin/promtool", "check", "config", "--syntax-only",
           (kFleet / "prometheus.yml").string()},
          "SUCCESS");
}

TEST(FleetConfigs, TheAlertmanagerConfigurationPassesAmtool) {
    Check({"/usr/bin/amtool", "check-config", (kFleet / "alertmanager.yml").string()}, "SUCCESS");
}

}  // namespace
