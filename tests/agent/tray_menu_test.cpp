// The tray icon's notifications at the monitor window: a right button press opens menu 129's
// pop-up at the cursor, its "Ajuda" asks for help context 1 and its "Propriedades" opens the
// settings sheet, as a double click does; every other mouse message does nothing.
#include <gtest/gtest.h>

#include <functional>

#include "agent/app/alert_app.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/dialogs.h"
#include "platform/include/menus.h"
#include "platform/include/nrv/help_calls.h"
#include "platform/include/threads.h"
#include "platform/include/winhelp.h"
#include "platform/user32/remote/window_requests.h"
#include "tests/agent/monitor_window_fixture.h"
#include "tests/support/open_menu.h"

namespace {

using nrvtest::OpenMenuWindow;

constexpr UINT kTrayIconId = 128;
constexpr UINT kDuring = WM_USER + 1;

// A window of the test's thread: what it is posted runs inside the menu loop, while the menu is
// open.
std::function<void(HWND menu)> g_during;

LRESULT CALLBACK DuringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDuring && g_during) {
        g_during(OpenMenuWindow());
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Counts the pop-up menus the thread opens.
int g_menusOpened = 0;
LRESULT CALLBACK CountMenus(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        auto* cbt = reinterpret_cast<LPCBT_CREATEWND>(lParam);
        if (!IS_INTRESOURCE(cbt->lpcs->lpszClass) &&
            std::string(cbt->lpcs->lpszClass) == MENU_WINDOW_CLASS)
            ++g_menusOpened;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class TrayMenu : public ::testing::Test {
protected:
    void SetUp() override {
        static ATOM atom = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = DuringProc;
            wc.lpszClassName = "NrvTrayMenuTest";
            return RegisterClass(&wc);
        }();
        ASSERT_TRUE(atom);
        helper = CreateWindowEx(0, "NrvTrayMenuTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
        hook = SetWindowsHookEx(WH_CBT, CountMenus, nullptr, GetCurrentThreadId());
        g_menusOpened = 0;
    }
    void TearDown() override {
        g_during = nullptr;
        UnhookWindowsHookEx(hook);
        DestroyWindow(helper);
    }

    HWND frame() const { return setup.frame->m_hWnd; }
    void Notify(LPARAM mouse) { SendMessage(frame(), g_changeSettingsMessage, kTrayIconId, mouse); }
    // The commands posted to the monitor window, taken out of the queue.
    std::vector<WPARAM> PostedCommands() {
        std::vector<WPARAM> commands;
        MSG msg{};
        while (PeekMessage(&msg, frame(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
            commands.push_back(msg.wParam);
        return commands;
    }
    // Clicks the menu's item with TEXT, from inside the menu loop.
    void ClickWhileOpen(const std::string& text) {
        g_during = [text](HWND menu) {
            ASSERT_TRUE(menu);
            auto tree = nrv::WindowTree(menu);
            ASSERT_TRUE(tree);
            for (const auto& item : (*tree)["items"]) {
                if (item["text"] != text) continue;
                POINT middle{(item["rect"][0].get<LONG>() + item["rect"][2].get<LONG>()) / 2,
                             (item["rect"][1].get<LONG>() + item["rect"][3].get<LONG>()) / 2};
                ScreenToClient(menu, &middle);
                PostMessage(menu, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
                PostMessage(menu, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
                return;
            }
            ADD_FAILURE() << "no item " << text;
            PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
        };
        PostMessage(helper, kDuring, 0, 0);
    }

    nrvtest::MonitorWindowSetup setup;
    CAlertApp app;
    HWND helper = nullptr;
    HHOOK hook = nullptr;
};

TEST_F(TrayMenu, ARightButtonPressOpensTheTwoItemMenuAtTheCursor) {
    ASSERT_TRUE(SetCursorPos(300, 200));
    nlohmann::json items;
    RECT at{};
    g_during = [&](HWND menu) {
        ASSERT_TRUE(menu);
        auto tree = nrv::WindowTree(menu);
        ASSERT_TRUE(tree);
        items = (*tree)["items"];
        GetWindowRect(menu, &at);
        PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
    };
    PostMessage(helper, kDuring, 0, 0);
    Notify(WM_RBUTTONDOWN);
    EXPECT_EQ(g_menusOpened, 1);
    EXPECT_EQ(OpenMenuWindow(), nullptr);  // Escape closed it
    EXPECT_EQ(at.left, 300);
    EXPECT_EQ(at.top, 200);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"], 200);
    EXPECT_EQ(items[0]["text"], "Propriedades");
    EXPECT_EQ(items[1]["id"], 202);
    EXPECT_EQ(items[1]["text"], "Ajuda");
    EXPECT_TRUE(PostedCommands().empty());
    EXPECT_EQ(GetForegroundWindow(), frame());  // so that a click elsewhere closes the menu
}

TEST_F(TrayMenu, AjudaAsksForHelpContextOneAndPropriedadesOpensTheSettingsSheet) {
    std::size_t before = nrv::RecordedHelpCalls().size();
    ClickWhileOpen("Ajuda");
    Notify(WM_RBUTTONDOWN);
    auto commands = PostedCommands();
    ASSERT_EQ(commands, std::vector<WPARAM>{202});
    SendMessage(frame(), WM_COMMAND, commands[0], 0);
    auto calls = nrv::RecordedHelpCalls();  // no help broker serves: the framework's help
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().file, "Trelv3.hlp");
    EXPECT_EQ(calls.back().command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(calls.back().data, 1u);

    ClickWhileOpen("Propriedades");
    Notify(WM_RBUTTONDOWN);
    commands = PostedCommands();
    ASSERT_EQ(commands, std::vector<WPARAM>{200});
    EXPECT_EQ(setup.frame->m_settingsSheet, nullptr);
    SendMessage(frame(), WM_COMMAND, commands[0], 0);
    ASSERT_TRUE(setup.frame->m_settingsSheet);
    EXPECT_TRUE(setup.frame->m_settingsSheet->IsWindowVisible());
    EXPECT_EQ(nrv::RecordedHelpCalls().size(), before + 1);
}

TEST_F(TrayMenu, ADoubleClickOpensTheSettingsSheetAndThenRaisesTheSameOne) {
    Notify(WM_LBUTTONDBLCLK);
    CWnd* sheet = setup.frame->m_settingsSheet;
    ASSERT_TRUE(sheet);
    const HWND first = sheet->m_hWnd;
    SetForegroundWindow(frame());
    Notify(WM_LBUTTONDBLCLK);
    EXPECT_EQ(setup.frame->m_settingsSheet, sheet);
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(g_menusOpened, 0);
}

TEST_F(TrayMenu, OtherMouseMessagesOverTheIconDoNothing) {
    // Should a menu open, the key waiting in the queue closes it again, so the test goes on.
    std::size_t before = nrv::RecordedHelpCalls().size();
    for (LPARAM mouse : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, 0x0207}) {
        PostMessage(helper, WM_KEYDOWN, VK_ESCAPE, 1);
        Notify(mouse);
        EXPECT_EQ(g_menusOpened, 0) << mouse;
        EXPECT_TRUE(PostedCommands().empty()) << mouse;
        MSG msg{};
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    EXPECT_EQ(nrv::RecordedHelpCalls().size(), before);
}

}  // namespace
