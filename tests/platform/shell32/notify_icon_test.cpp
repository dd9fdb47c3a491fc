// The notification area: Shell_NotifyIcon's answers, the icons seen by other processes, the
// mouse over an icon reaching its owner, an owner's death and a taskbar restart.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/include/handles.h"
#include "platform/include/shell_notify_icon.h"
#include "platform/include/user_messages.h"
#include "platform/machine/notification_area.h"
#include "platform/machine/process_identity.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

NOTIFYICONDATA Icon(HWND owner, UINT id, const char* tip, UINT callback = 0xC123) {
    NOTIFYICONDATA data = {};
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = callback;
    std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
    return data;
}

// Delivers what is queued for this thread.
void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

TEST(NotifyIcon, AddChangeDeleteAsTheTaskbarAnswers) {
    nrvtest::TestMachine m;
    nrvtest::WindowLog::ClassName();
    nrvtest::TestWindow window;
    NOTIFYICONDATA data = Icon(window.hwnd(), 128, "Trelvane da Norvel");
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));  // the repeated add of a live icon fails
    EXPECT_EQ(GetLastError(), 0u);
    std::strcpy(data.szTip, "outro");
    data.uFlags = NIF_TIP;
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
    auto icons = nrv::tray::Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, "outro");
    EXPECT_EQ(icons[0].callbackMessage, 0xC123u);  // untouched by a change of the tip only
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_TRUE(nrv::tray::Icons().empty());

    // An owner whose window has gone still deletes its icon, as a program's exit does.
    NOTIFYICONDATA late;
    {
        nrvtest::TestWindow gone;
        late = Icon(gone.hwnd(), 7, "late");
        ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &late));
    }
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &late));
    EXPECT_TRUE(nrv::tray::Icons().empty());

    struct Bad {
        DWORD size;
        DWORD message;
        HWND owner;
    } bad[] = {{60, NIM_ADD, window.hwnd()},
               {NOTIFYICONDATA_V1_SIZE, 7, window.hwnd()},
               {NOTIFYICONDATA_V1_SIZE, NIM_ADD, reinterpret_cast<HWND>(0x7777)}};
    for (const Bad& b : bad) {
        NOTIFYICONDATA d = Icon(b.owner, 1, "x");
        d.cbSize = b.size;
        EXPECT_FALSE(Shell_NotifyIcon(b.message, &d));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(NotifyIcon, NoTaskbarOnNt351) {
    nrvtest::TestMachine m({"--platform", "nt351"});
    nrvtest::WindowLog::ClassName();
    nrvtest::TestWindow window;
    NOTIFYICONDATA data = Icon(window.hwnd(), 1, "x");
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
}

TEST(NotifyIcon, TheToolSeesTheIconAndPlaysTheMouseToItsOwner) {
    nrvtest::TestMachine m;
    nrvtest::WindowLog::ClassName();
    nrvtest::WindowLog::Instance().Clear();
    nrvtest::TestWindow window;
    NOTIFYICONDATA data = Icon(window.hwnd(), 128, "Trelvane da Norvel");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    auto listed = m.Tool({"tray", "--json"});
    EXPECT_NE(listed.out.find("\"tip\":\"Trelvane da Norvel\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"id\":128"), std::string::npos);

    struct Case {
        const char* gesture;
        std::vector<LPARAM> messages;
    } cases[] = {{"dblclick", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
                 {"rclick", {WM_RBUTTONDOWN, WM_RBUTTONUP}},
                 {"click", {WM_LBUTTONDOWN, WM_LBUTTONUP}}};
    for (const Case& c : cases) {
        nrvtest::WindowLog::Instance().Clear();
        ASSERT_EQ(m.Tool({"tray", c.gesture, "Trelvane da Norvel"}).exitCode, 0);
        std::vector<LPARAM> seen;
        ASSERT_TRUE(nrvtest::WaitUntil([&] {
            Pump();
            seen.clear();
            for (const auto& msg : nrvtest::WindowLog::Instance().Of(0xC123)) {
                EXPECT_EQ(msg.wParam, 128u);
                seen.push_back(msg.lParam);
            }
            return seen.size() >= c.messages.size();
        }));
        EXPECT_EQ(seen, c.messages) << c.gesture;
    }
    EXPECT_NE(m.Tool({"tray", "click", "nothing"}).exitCode, 0);
}

TEST(NotifyIcon, ATaskbarRestartForgetsTheIconsAndAnnouncesItself) {
    nrvtest::TestMachine m;
    nrvtest::WindowLog::ClassName();
    nrvtest::WindowLog::Instance().Clear();
    nrvtest::TestWindow window;
    NOTIFYICONDATA data = Icon(window.hwnd(), 128, "x");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    ASSERT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));  // there already, as the program's re-add finds
    ASSERT_EQ(m.Tool({"signal", "taskbar"}).exitCode, 0);
    EXPECT_TRUE(nrv::tray::Icons().empty());
    UINT created = RegisterWindowMessage("TaskbarCreated");
    EXPECT_TRUE(nrvtest::WaitUntil([&] {
        Pump();
        return !nrvtest::WindowLog::Instance().Of(created).empty();
    }));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));  // the add that the restart asks for
}

TEST(NotifyIcon, AnIconGoesWithItsOwnersProcess) {
    nrvtest::TestMachine m;
    nrv::tray::NotifyIcon ghost;
    ghost.owner = reinterpret_cast<HWND>(0x4242);
    ghost.id = 1;
    ghost.pid = 0x7FFFFFF0;  // no such process
    ASSERT_TRUE(nrv::tray::AddIcon(ghost));
    EXPECT_TRUE(nrv::tray::Icons().empty());
    EXPECT_NE(m.Tool({"tray"}).out.find("empty"), std::string::npos);
}

// A pid names a process only with its start time: an icon left by a process whose pid another
// process has since been given is not the new one's.
TEST(NotifyIcon, AnIconOfAReusedPidIsNotTheNewProcesssIcon) {
    nrvtest::TestMachine m;
    const nrv::ProcessKey self = nrv::CurrentProcessKey();
    nrv::tray::NotifyIcon earlier;
    earlier.owner = reinterpret_cast<HWND>(0x4242);
    earlier.id = 1;
    earlier.pid = static_cast<DWORD>(self.pid);
    earlier.processStart = self.startTicks - 1;
    ASSERT_TRUE(nrv::tray::AddIcon(earlier));
    EXPECT_TRUE(nrv::tray::Icons().empty());

    nrv::tray::NotifyIcon mine = earlier;
    mine.processStart = self.startTicks;
    ASSERT_TRUE(nrv::tray::AddIcon(mine));
    ASSERT_EQ(nrv::tray::Icons().size(), 1u);
}

}  // namespace
