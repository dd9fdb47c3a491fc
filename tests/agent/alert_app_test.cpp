#include <gtest/gtest.h>

#include "agent/app/alert_app.h"
#include "agent/app/process_values.h"
#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"
#include "tests/support/test_machine.h"

namespace {

TEST(AlertApp, ConstructionReadsTheVersionTheHelpFileAndTheTaskbarSwitch) {
    nrvtest::TestMachine m({"--platform", "win98"});
    m.Tool({"reg", "add", "HKLM\\System\\CurrentControlSet\\Services\\NRVALERT\\Parameters", "/v",
            "HideTaskbarIcon", "/t", "REG_DWORD", "/d", "7", "/f"});
    CAlertApp app;
    EXPECT_EQ(g_osVersion.dwPlatformId, 1u);
    EXPECT_EQ(g_osVersion.dwMinorVersion, 10u);
    EXPECT_EQ(app.m_helpFilePath, "Trelv3.hlp");
    EXPECT_TRUE(app.hideTaskbarIcon);
}

// "HideTaskbarIcon" keeps the icon away on every platform: the tray start itself looks at it,
// also when WM_USERCHANGED asks for the icon again.
TEST(AlertApp, TheTaskbarSwitchKeepsTheTrayThreadFromStartingOnEveryPlatform) {
    for (const char* platform : {"win98", "nt4", "win2000"}) {
        nrvtest::TestMachine m({"--platform", platform});
        CAlertApp app;
        app.hideTaskbarIcon = TRUE;
        app.StartTrayIcon();
        EXPECT_EQ(app.trayThread, nullptr) << platform;
        EXPECT_EQ(app.trayThreadId.load(), 0u) << platform;
        app.StopTrayIcon();
    }
}

TEST(AlertApp, ExitWhileWindowsEndsReturnsFiveOnceAndReleasesNothing) {
    nrvtest::TestMachine m;
    CAlertApp app;
    EXPECT_FALSE(app.hideTaskbarIcon);
    app.instanceEvent = CreateEvent(nullptr, FALSE, FALSE, kInstanceEventName);
    ASSERT_NE(app.instanceEvent, nullptr);
    HANDLE held = app.instanceEvent;

    SessionEnding = TRUE;
    EXPECT_EQ(app.ExitInstance(), 5);
    EXPECT_FALSE(SessionEnding);
    EXPECT_EQ(app.instanceEvent, held);

    // A later exit releases normally: the event is set (ending a service main routine's wait)
    // and closed.
    HANDLE watcher = OpenEvent(SYNCHRONIZE, FALSE, kInstanceEventName);
    ASSERT_NE(watcher, nullptr);
    EXPECT_NE(app.ExitInstance(), 5);
    EXPECT_EQ(app.instanceEvent, nullptr);
    EXPECT_EQ(WaitForSingleObject(watcher, 0), WAIT_OBJECT_0);
    CloseHandle(watcher);
}

TEST(AlertApp, TrayIconRule) {
    struct Case {
        BOOL hide;
        DWORD platform;
        DWORD major;
        bool shown;
    } cases[] = {
        {FALSE, 1, 4, true},  {TRUE, 1, 4, false},   // 95/98 follow "HideTaskbarIcon"
        {FALSE, 2, 4, true},  {TRUE, 2, 4, true},    // NT 4 shows it whatever the value says
        {FALSE, 2, 5, true},  {FALSE, 2, 3, false},  // NT 3.51 has no tray
        {FALSE, 0, 4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldStartTrayIcon(c.hide, c.platform, c.major), c.shown)
            << c.hide << " " << c.platform << " " << c.major;
}

}  // namespace
