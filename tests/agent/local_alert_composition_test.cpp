// The monitor window's answer to "NRVALERT ALERT": which alerts open a local alert window under
// the user's mask, the guards that keep a burst of alerts to one window, the texts the window
// gets, and the bound on windows of the unguarded kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agent/alerts/alert_catalogue.h"
#include "agent/alerts/alert_locator.h"
#include "agent/alerts/local_alert_mask.h"
#include "agent/alertui/asset_formatting.h"
#include "agent/alertui/default_steps.h"
#include "agent/alertui/local_alert_dialog.h"
#include "agent/config/settings_keys.h"
#include "agent/res/string_ids.h"
#include "agent/res/string_table.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/registry.h"
#include "platform/include/user_messages.h"
#include "tests/agent/device_poller_support.h"
#include "tests/agent/failing_allocations.h"
#include "tests/agent/monitor_window_fixture.h"
#include "tests/agent/registry_values.h"

namespace {

std::string Text(HWND hwnd) {
    char text[2048] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// The local alert windows on the screen, top-most first.
std::vector<HWND> AlertWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND hwnd, LPARAM p) -> BOOL {
            char cls[32] = {};
            GetClassName(hwnd, cls, sizeof cls);
            if (std::string(cls) == "#32770" && IsWindowVisible(hwnd) &&
                GetDlgItem(hwnd, kAlertAssetControl))
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class LocalAlertComposition : public ::testing::Test {
protected:
    LocalAlertComposition() { Mask(0xFFFF); }
    ~LocalAlertComposition() override { CLocalAlertDlg::DestroyOpenModeless(); }
    void Mask(DWORD mask) {
        nrvtest::WriteMachineDword(kSettingsKeyPath, kLocalAlertMaskValueName, mask);
    }
    void Raise(DWORD type, DWORD locator, DWORD subKind = 0, DWORD extra = 0) {
        w.frame->RaiseAlert(type, 15, locator, 0, subKind, extra);
    }
    static void Close(HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); }
    static std::string Item(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }
    void AnswerPcCard(DWORD slot, DWORD result) {
        w.hw.Answer(kNhciPcCardRecord.requestClass, kNhciPcCardRecord.function,
                    nrvtest::IndexInput(slot), result, nrvtest::FilledBuffer(376));
    }
    nrvtest::MonitorWindowSetup w;
};

struct MaskCase {
    const char* what;
    DWORD mask;
    DWORD type;
    DWORD subKind;
    std::size_t windows;
};

TEST_F(LocalAlertComposition, TheMaskDecidesWhichAlertsOpenAWindow) {
    AnswerPcCard(0, 0);
    const MaskCase cases[] = {
        {"master switch off", 0xFFFE, 3, 0, 0},
        {"all on, temperature", 0xFFFF, 3, 0, 1},
        {"Ultra ATA bit", 0x0201, 16, 0, 1},
        {"battery bit only", 0x0401, 16, 0, 0},
        {"PC Card safe by 0x4000", 0x4001, 21, 0, 1},
        {"PC Card warning not by 0x4000", 0x4001, 22, 0, 0},
        {"PC Card warning by 0x2000", 0x2001, 22, 0, 1},
        {"PC Card safe not by 0x2000", 0x2001, 21, 0, 0},
        {"IDE drive", 0x0005, 1, kSubKindIdeDrive, 1},
        {"SCSI drive without its bit", 0x0005, 1, kSubKindScsiDrive, 0},
        {"drive of another sub-kind", 0xFFFF, 1, 3, 0},
        {"a type without a window", 0xFFFF, 17, 0, 0},
        {"cover removal has none", 0xFFFF, 5, 0, 0},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.what);
        Mask(c.mask);
        Raise(c.type, 0, c.subKind);
        EXPECT_EQ(AlertWindows().size(), c.windows);
        CLocalAlertDlg::DestroyOpenModeless();
        for (DWORD kind = 0; kind <= 13; ++kind) w.frame->OnPopupClosed(kind, 0);
    }
}

TEST_F(LocalAlertComposition, ADriveWindowTellsTheDriveItsActionsAndItsRecord) {
    w.hw.Answer(kNhciIdeRecord.requestClass, kNhciIdeRecord.function, nrvtest::IndexInput(0), 0,
                nrvtest::IdeRecord(2, 0xC));
    Raise(1, MakeIdeDriveLocator(0, 0xC), kSubKindIdeDrive);
    const auto windows = AlertWindows();
    ASSERT_EQ(windows.size(), 1u);
    CIdeDriveInfo drive;
    drive.Query(0);
    EXPECT_EQ(drive.GetDriveLetters(), "C:D:");
    EXPECT_EQ(Text(windows[0]), LoadAppString(IDS_SMART_DRIVE_TITLE));
    char header[512];
    std::snprintf(header, sizeof header, LoadAppString(IDS_SMART_DRIVE_MESSAGE).c_str(), "C:D:");
    EXPECT_EQ(Item(windows[0], kAlertHeaderControl), header);
    EXPECT_EQ(Item(windows[0], kAlertActionsControl),
              BuildDefaultSteps(IDS_SMART_DRIVE_ACTIONS_HEADING, IDS_SMART_DRIVE_ACTIONS_LAST));
    EXPECT_EQ(Item(windows[0], kAlertAssetControl), FormatIdeDriveInfo(drive));
    // A drive window has no guard: the next alert opens another.
    Raise(1, MakeIdeDriveLocator(0, 0xC), kSubKindIdeDrive);
    EXPECT_EQ(AlertWindows().size(), 2u);
}

TEST_F(LocalAlertComposition, TheUsersOwnTextReplacesTheNumberedActions) {
    const std::string own = "Chame o suporte.";
    nrvtest::WriteMachineValue(kSettingsKeyPath, "CPUThermalAlertMsg", REG_SZ,
                               std::vector<BYTE>(own.begin(), own.end() + 1));
    Raise(3, 0);
    ASSERT_EQ(AlertWindows().size(), 1u);
    EXPECT_EQ(Item(AlertWindows()[0], kAlertActionsControl), own);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(AlertWindows()[0], kAlertAssetControl)));
    Close(AlertWindows()[0]);
    // An empty text gives the default block; a single blank is the user's text as it is.
    for (const std::string& value : {std::string(), std::string(" ")}) {
        nrvtest::WriteMachineValue(kSettingsKeyPath, "CPUThermalAlertMsg", REG_SZ,
                                   std::vector<BYTE>(value.begin(), value.end() + 1));
        Raise(3, 0);
        ASSERT_EQ(AlertWindows().size(), 1u);
        EXPECT_EQ(Item(AlertWindows()[0], kAlertActionsControl),
                  value.empty() ? BuildDefaultSteps(IDS_SYSTEM_TEMP_ACTIONS_HEADING,
                                                    IDS_SYSTEM_TEMP_ACTIONS_LAST)
                                : value);
        Close(AlertWindows()[0]);
    }
    // The temperature block: the heading and seven numbered steps.
    const std::string steps =
        BuildDefaultSteps(IDS_SYSTEM_TEMP_ACTIONS_HEADING, IDS_SYSTEM_TEMP_ACTIONS_LAST);
    EXPECT_NE(steps.find("7) "), std::string::npos);
    EXPECT_EQ(steps.find("8) "), std::string::npos);
}

TEST_F(LocalAlertComposition, AGuardedKindOpensOneWindowPerItemUntilItCloses) {
    Raise(3, 0);
    Raise(3, 0);
    ASSERT_EQ(AlertWindows().size(), 1u);
    EXPECT_EQ(w.frame->m_popupState[0], 1u);
    Close(AlertWindows()[0]);
    EXPECT_EQ(w.frame->m_popupState[0], 0u);
    Raise(3, 0);
    EXPECT_EQ(AlertWindows().size(), 1u);
    Close(AlertWindows()[0]);

    // ECC memory: one per socket; the unknown module takes bit 31.
    Raise(8, 1);
    Raise(8, 2);
    Raise(8, 1);
    EXPECT_EQ(AlertWindows().size(), 2u);
    EXPECT_EQ(w.frame->m_popupState[3], 0x6u);
    Raise(8, kEccModuleUnknown);
    EXPECT_EQ(w.frame->m_popupState[3], 0x80000006u);
    const auto windows = AlertWindows();
    const auto unknown = std::find_if(windows.begin(), windows.end(), [](HWND h) {
        return Item(h, kAlertAssetControl) == FormatMemoryModuleInfo(CMemoryModuleInfo(), 0xFFFF);
    });
    ASSERT_NE(unknown, windows.end());
    Close(*unknown);
    EXPECT_EQ(w.frame->m_popupState[3], 0x6u);
    CLocalAlertDlg::DestroyOpenModeless();

    // CPUs: one per CPU.
    Raise(15, 1);
    Raise(15, 1);
    EXPECT_EQ(AlertWindows().size(), 1u);
    Close(AlertWindows()[0]);
    Raise(15, 1);
    EXPECT_EQ(AlertWindows().size(), 1u);
}

TEST_F(LocalAlertComposition, AMonitorFailureWindowListsEveryConditionOfItsMonitor) {
    Raise(11, MakeMonitorLocator(0, 2));
    ASSERT_EQ(AlertWindows().size(), 1u);
    const HWND window = AlertWindows()[0];
    EXPECT_EQ(w.frame->m_ownedPopups[0], CWnd::FromHandlePermanent(window));
    EXPECT_EQ(Item(window, kAlertAssetControl).substr(0, 40),
              FormatMonitorInfo(CMonitorInfo(), 2).substr(0, 40));
    Raise(11, MakeMonitorLocator(0, 8));
    ASSERT_EQ(AlertWindows().size(), 1u);
    EXPECT_EQ(Item(window, kAlertAssetControl), FormatMonitorInfo(CMonitorInfo(), 10));
    EXPECT_NE(Item(window, kAlertAssetControl).find("VTG, HDF"), std::string::npos);
    Raise(11, MakeMonitorLocator(0, 2));
    EXPECT_EQ(AlertWindows().size(), 1u);
    EXPECT_EQ(w.frame->m_popupState[5], 10u);
    // Another monitor has its own window; closing releases the lane and the entry.
    Raise(11, MakeMonitorLocator(1, 2));
    EXPECT_EQ(AlertWindows().size(), 2u);
    Close(window);
    EXPECT_EQ(w.frame->m_ownedPopups[0], nullptr);
    EXPECT_EQ(w.frame->m_popupState[5], 0x200u);
}

TEST_F(LocalAlertComposition, PcCardWindowsFollowTheCardsAnswer) {
    AnswerPcCard(0, 10);  // accepted, no card description
    Raise(22, 0);
    Raise(23, 0);
    EXPECT_TRUE(AlertWindows().empty());
    Raise(21, 0);
    ASSERT_EQ(AlertWindows().size(), 1u);
    char slot[64];
    std::snprintf(slot, sizeof slot, LoadAppString(IDS_PCCARD_SLOT).c_str(), 0);
    EXPECT_EQ(Item(AlertWindows()[0], kAlertAssetControl), slot);
    AnswerPcCard(3, 1);  // no such slot
    Raise(21, 3);
    EXPECT_EQ(AlertWindows().size(), 1u);
    AnswerPcCard(1, 0);
    Raise(23, 1);
    const auto windows = AlertWindows();
    ASSERT_EQ(windows.size(), 2u);
    // The critical one counts down.
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](HWND h) {
                                return IsWindowVisible(GetDlgItem(h, kAlertProgressBar)) != FALSE;
                            }),
              1);
}

TEST_F(LocalAlertComposition, AStormOfAlertsOpensNoMoreThanTheBoundButReachesTheOtherChannels) {
    w.capture.Take();
    const DWORD storm = kMaxUnguardedAlertWindows + 6;
    for (DWORD i = 0; i < storm; ++i) Raise(1, MakeIdeDriveLocator(0, 4), kSubKindIdeDrive);
    EXPECT_EQ(AlertWindows().size(), kMaxUnguardedAlertWindows);
    EXPECT_EQ(CLocalAlertDlg::OpenUnguardedCount(), kMaxUnguardedAlertWindows);
    const auto log = w.capture.Take();
    EXPECT_EQ(std::count_if(log.sent.begin(), log.sent.end(),
                            [](const std::string& s) { return s.rfind("snmp", 0) == 0; }),
              static_cast<long>(storm));
    // Guarded kinds are not held back by the bound.
    Raise(3, 0);
    EXPECT_EQ(AlertWindows().size(), kMaxUnguardedAlertWindows + 1);
    // Once a drive window closes, the next alert opens one again.
    const auto windows = AlertWindows();
    const auto drive = std::find_if(windows.begin(), windows.end(), [](HWND h) {
        return Text(h) == LoadAppString(IDS_SMART_DRIVE_TITLE);
    });
    ASSERT_NE(drive, windows.end());
    Close(*drive);
    EXPECT_EQ(CLocalAlertDlg::OpenUnguardedCount(), kMaxUnguardedAlertWindows - 1);
    Raise(1, MakeIdeDriveLocator(0, 4), kSubKindIdeDrive);
    EXPECT_EQ(CLocalAlertDlg::OpenUnguardedCount(), kMaxUnguardedAlertWindows);
}

TEST_F(LocalAlertComposition, AnotherProgramsAlertMessageOpensNothing) {
    // Its lParam points nowhere in this process.
    SendMessage(w.frame->m_hWnd, g_localAlertMessage, 3, 0x1234);
    SendMessage(w.frame->m_hWnd, g_localAlertMessage, 3, 0);
    EXPECT_TRUE(AlertWindows().empty());
    EXPECT_EQ(w.frame->m_popupState[0], 0u);
}

TEST_F(LocalAlertComposition, AWindowThatCannotBeMadeSaysWhyAndLeavesItsKindFreeToOpen) {
    nrv::ClearRecordedNotices();
    nrvtest::FailAllocationOfSize(sizeof(CLocalAlertDlg), 1, "sem mem\xF3ria para a janela");
    Raise(3, 0);
    nrvtest::CancelAllocationFailure();
    EXPECT_TRUE(AlertWindows().empty());
    bool told = false;
    for (const auto& notice : nrv::RecordedNotices())
        told |= notice.kind == nrv::DesktopNotice::Kind::MessageBox &&
                notice.text == "sem mem\xF3ria para a janela";
    EXPECT_TRUE(told);
    // The guard the attempt took is given back: the next alert opens its window.
    EXPECT_EQ(w.frame->m_popupState[0], 0u);
    Raise(3, 0);
    EXPECT_EQ(AlertWindows().size(), 1u);
}

}  // namespace
