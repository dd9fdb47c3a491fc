// The taskbar of the desktop picture: its buttons, tray icons and clock as a person sees them,
// and a person's clicks on it from outside (`nrvmachine click desktop --at X,Y`).
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/codepage.h"
#include "platform/include/dialogs.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/resources.h"
#include "platform/include/shell_notify_icon.h"
#include "platform/include/user_messages.h"
#include "platform/machine/machine_clock.h"
#include "platform/user32/remote/taskbar.h"
#include "platform/user32/remote/window_requests.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/background_run.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

using nrvtest::TestWindow;
using nrvtest::WindowLog;

constexpr UINT kCallback = 0xC321;
constexpr DWORD kShown = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

NOTIFYICONDATA Icon(HWND owner, UINT id, LPCSTR icon, const char* tip) {
    NOTIFYICONDATA data = {};
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallback;
    data.hIcon = LoadIcon(nullptr, icon);
    std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
    return data;
}

// A shown window of the dialog class, its face grey as a dialog's.
struct Shown {
    Shown(const std::string& title, RECT r, HWND owner = nullptr, DWORD style = kShown)
        : window(CreateWindowEx(0, WC_DIALOG, title.c_str(), style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, owner, nullptr, nullptr, nullptr)) {}
    ~Shown() { DestroyWindow(window); }
    HWND hwnd() const { return window; }
    HWND window;
};

class Taskbar : public ::testing::Test {
protected:
    void SetUp() override {
        WindowLog::Instance().Clear();
        // 14:05 on the machine's clock, standing still.
        nrv::MakeMachineClockVirtual(1799157900LL * 1000000);
    }
    int Run(const std::vector<std::string>& args, std::string& out) {
        return nrvtest::RunToolWhilePumping(machine.Root(), args, out);
    }
    std::string At(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    nrvtest::TestMachine machine;
};

TEST_F(Taskbar, ShowsTheWindowsToSwitchToTheTrayIconsAndTheClock) {
    TestWindow monitor("monitor", WS_OVERLAPPEDWINDOW);  // hidden: its alert gets a button
    Shown sheet("Propriedades do Alerta", RECT{20, 20, 340, 280});
    Shown alert(
        nrv::Utf8ToCp1252("Notificação sobre Falha Iminente da Unidade de Disco Rígido SMART"),
        RECT{180, 140, 600, 400}, monitor.hwnd());
    Shown tool("", RECT{700, 20, 760, 60}, nullptr, WS_POPUP | WS_VISIBLE);  // no caption: none
    Shown print("Imprimir", RECT{300, 260, 520, 380}, alert.hwnd());         // owned by a shown one
    NOTIFYICONDATA first = Icon(monitor.hwnd(), 128, IDI_ASTERISK, "Trelvane da Norvel");
    NOTIFYICONDATA second = Icon(monitor.hwnd(), 129, IDI_EXCLAMATION, "Outro");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &first));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &second));

    nrv::TaskbarLayout layout = nrv::LayOutTaskbar();
    ASSERT_EQ(layout.buttons.size(), 2u);
    EXPECT_EQ(layout.buttons[0].window, sheet.hwnd());
    EXPECT_EQ(layout.buttons[1].window, alert.hwnd());
    // The print dialog is the active window: its owner's button is pressed.
    EXPECT_FALSE(layout.buttons[0].pressed);
    EXPECT_TRUE(layout.buttons[1].pressed);
    EXPECT_EQ(layout.clockText, "14:05");
    ASSERT_EQ(layout.icons.size(), 2u);
    EXPECT_LT(layout.icons[1].rect.right, layout.clock.left);
    auto screen = nrv::CaptureDesktop();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*screen, "desktop_taskbar"));

    // A click and a double click at the second icon's place reach it as the taskbar's
    // messages; a right click at the first, the right button's.
    std::string out;
    ASSERT_EQ(Run({"click", "desktop", "--at", At(Middle(layout.icons[1].rect))}, out), 0) << out;
    ASSERT_EQ(Run({"click", "desktop", "--at", At(Middle(layout.icons[0].rect)), "--right"}, out),
              0)
        << out;
    // The taskbar posts them: the last may reach this thread's queue after the tool has ended.
    std::vector<std::pair<WPARAM, LPARAM>> heard;
    nrvtest::WaitUntil([&] {
        nrv::PumpMessages();
        heard.clear();
        for (const auto& m : WindowLog::Instance().Of(kCallback))
            heard.emplace_back(m.wParam, m.lParam);
        return heard.size() >= 4;
    });
    EXPECT_EQ(heard, (std::vector<std::pair<WPARAM, LPARAM>>{{129, WM_LBUTTONDOWN},
                                                             {129, WM_LBUTTONUP},
                                                             {128, WM_RBUTTONDOWN},
                                                             {128, WM_RBUTTONUP}}));
    EXPECT_NE(Run({"click", "desktop", "--at", "400,300"}, out), 0);
    EXPECT_NE(out.find("not on the taskbar"), std::string::npos) << out;

    // The sheet's button brings it up; the alert's, while its print dialog disables it, that.
    ASSERT_EQ(Run({"click", "desktop", "--at", At(Middle(layout.buttons[0].rect))}, out), 0) << out;
    EXPECT_EQ(GetForegroundWindow(), sheet.hwnd());
    EnableWindow(alert.hwnd(), FALSE);
    ASSERT_EQ(Run({"click", "desktop", "--at", At(Middle(layout.buttons[1].rect))}, out), 0) << out;
    EXPECT_EQ(GetForegroundWindow(), print.hwnd());
    EXPECT_TRUE(nrv::LayOutTaskbar().buttons[1].pressed);
    EnableWindow(alert.hwnd(), TRUE);
    Shell_NotifyIcon(NIM_DELETE, &first);
    Shell_NotifyIcon(NIM_DELETE, &second);
}

}  // namespace
