// The SNMP agent as the settings console sees it, on both platform kinds: its status texts, and
// a restart that ends within its bound however the agent behaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/alertui/app_string_format.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/probes/platform_checks.h"
#include "agent/probes/process_lookup.h"
#include "agent/probes/snmp_control.h"
#include "agent/res/string_ids.h"
#include "platform/include/machine_time.h"
#include "platform/include/registry.h"
#include "platform/include/winsvc.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

constexpr const char* kStandInKey =
    "System\\CurrentControlSet\\Services\\SNMP\\Parameters\\StandIn";

void SetValue(const char* path, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void SetStandIn(const char* name, DWORD value) {
    SetValue(kStandInKey, name, REG_DWORD, &value, sizeof value);
}

// A booted machine of a kind, fast enough that the agent's one-second waits pass quickly, with
// the SNMP agent up.
struct SnmpMachine {
    explicit SnmpMachine(const char* platform, std::vector<std::string> extra = {},
                         bool waitForSnmp = true)
        : machine([&] {
              std::vector<std::string> args = {"--platform", platform, "--time-scale", "200"};
              args.insert(args.end(), extra.begin(), extra.end());
              return args;
          }()) {
        ResetPlatformChecks();
        booted = machine.Tool({"boot"}).exitCode == 0 &&
                 (!waitForSnmp || nrvtest::WaitUntil([] { return IsSnmpActive(); }));
    }
    ~SnmpMachine() { ResetPlatformChecks(); }
    nrvtest::TestMachine machine;
    bool booted = false;
};

std::string Expected(int status) {
    return FormatAppString(IDS_STATUS_NOT_ACTIVE + status, LoadAppString(IDS_SNMP).c_str());
}

TEST(SnmpStatus, TextsOfTheThreeCasesOnBothKinds) {
    struct Case {
        const char* platform;
        const char* extension;  // "absent", "empty", "set" or "long" (beyond a path's length)
        bool stopped;
        int status;
    } cases[] = {
        {"nt4", "set", false, 2},     {"nt4", "empty", false, 1}, {"nt4", "absent", false, 1},
        {"nt4", "set", true, 0},      {"win98", "set", false, 2}, {"win98", "absent", false, 1},
        {"win95", "empty", false, 1}, {"win98", "set", true, 0},  {"nt4", "long", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.extension + (c.stopped ? " stopped" : ""));
        std::vector<std::string> extra;
        if (std::string(c.extension) == "set") extra.push_back("--snmp-extension");
        SnmpMachine m(c.platform, extra);
        ASSERT_TRUE(m.booted);
        if (std::string(c.extension) == "empty")
            SetValue(kSnmpExtensionAgentsKey, "QLTAgent", REG_SZ, "", 1);
        if (std::string(c.extension) == "long") {
            const std::string path = "SOFTWARE\\Norvel\\" + std::string(300, 'q');
            SetValue(kSnmpExtensionAgentsKey, "QLTAgent", REG_SZ, path.c_str(),
                     static_cast<DWORD>(path.size() + 1));
        }
        if (c.stopped) {
            if (std::string(c.platform) == "nt4")
                ASSERT_EQ(StopServiceAndWait("SNMP"), 0);
            else
                ASSERT_EQ(m.machine.Tool({"run", "SNMP.EXE", "-CLOSE"}).exitCode, 0);
            // -CLOSE returns when the agent has let go of its mutex; its process ends just after.
            ASSERT_TRUE(nrvtest::WaitUntil([] { return !IsProcessRunning("SNMP.EXE"); }));
        }
        std::string text;
        EXPECT_EQ(CHardwareProbe().GetSnmpStatusText(text), c.status);
        EXPECT_EQ(text, Expected(c.status));
    }
}

TEST(SnmpRestart, ASlowAgentIsWaitedForAndRunsAgain) {
    for (const char* platform : {"nt4", "win98"}) {
        SCOPED_TRACE(platform);
        SnmpMachine m(platform);
        ASSERT_TRUE(m.booted);
        SetStandIn("StopDelay", 5000);
        const DWORD before = GetTickCount();
        EXPECT_EQ(CHardwareProbe().RestartSnmp(), 0);
        EXPECT_GE(GetTickCount() - before, 5000u);
        EXPECT_TRUE(nrvtest::WaitUntil([] { return IsSnmpActive(); }));
    }
}

TEST(SnmpRestart, AHungAgentEndsTheRestartWithinTheBound) {
    for (const char* platform : {"nt4", "win98"}) {
        SCOPED_TRACE(platform);
        SnmpMachine m(platform);
        ASSERT_TRUE(m.booted);
        SetStandIn("HangOnStop", 1);
        const DWORD before = GetTickCount();
        EXPECT_EQ(CHardwareProbe().RestartSnmp(), 0);
        const DWORD waited = GetTickCount() - before;
        EXPECT_GE(waited, kServiceWaitSeconds * 1000);
        // The bound's one-second waits, and the time the calls between them take at this speed
        // of the machine's clock; then on NT the start, refused at once while it is pending.
        EXPECT_LT(waited, kServiceWaitSeconds * 1000 * 3);
    }
}

TEST(SnmpRestart, ARunningServiceRunsAgain) {
    SnmpMachine m("nt4");
    ASSERT_TRUE(m.booted);
    EXPECT_EQ(RestartSnmpService(), 0);
    EXPECT_TRUE(nrvtest::WaitUntil([] { return IsServiceRunning("SNMP"); }));
}

TEST(SnmpRestart, AnOrdinaryUserSeesTheAgentButCannotRestartIt) {
    SnmpMachine m("nt4", {"--no-admin"}, false);
    ASSERT_TRUE(m.booted);
    // Asking needs only the right to ask; restarting needs full access to the manager.
    EXPECT_TRUE(nrvtest::WaitUntil([] { return IsSnmpActive(); }));
    EXPECT_EQ(CHardwareProbe().RestartSnmp(), 5);
    std::string text;
    EXPECT_EQ(CHardwareProbe().GetSnmpStatusText(text), 1) << "active; no agent has registered "
                                                              "its extension on this machine";
}

}  // namespace
