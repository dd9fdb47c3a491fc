#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/drivers/image_surface.h"
#include "platform/gdi32/gdi_objects.h"
#include "platform/include/dialogs.h"
#include "platform/include/handles.h"
#include "platform/include/menus.h"
#include "platform/include/threads.h"
#include "platform/include/user_windows.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/process_identity.h"
#include "platform/user32/controls/menu_table.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::TestWindow;
using nrvtest::WindowLog;

class Windows : public ::testing::Test {
protected:
    void SetUp() override { WindowLog::Instance().Clear(); }
    void TearDown() override { WindowLog::Instance().Clear(); }
    nrvtest::TestMachine machine;
};

HWND MakeChild(HWND parent, UINT id) {
    return CreateWindowEx(0, WindowLog::ClassName(), "child", WS_CHILD | WS_VISIBLE, 1, 2, 30, 40,
                          parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                          nullptr);
}

TEST_F(Windows, CreationAndDestructionFollowWindowsOrder) {
    HWND top = CreateWindowEx(0, WindowLog::ClassName(), "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    EXPECT_EQ(WindowLog::Instance().MessagesOf(top),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    HWND child = MakeChild(top, 7);
    ASSERT_TRUE(child);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_ID), 7);
    WindowLog::Instance().Clear();

    // The close box: WM_CLOSE's default destroys; the parent hears WM_DESTROY first and
    // WM_NCDESTROY last, after its child's.
    SendMessage(top, WM_CLOSE, 0, 0);
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& m : WindowLog::Instance().Messages())
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY)
            order.emplace_back(m.hwnd, m.message);
    EXPECT_EQ(
        order,
        (std::vector<std::pair<HWND, UINT>>{
            {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, FailedCreationsLeaveNoWindow) {
    EXPECT_FALSE(
        CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_FALSE(CreateWindowEx(0, WindowLog::ClassName(), "", WS_CHILD, 0, 0, 0, 0, nullptr,
                                nullptr, nullptr, nullptr));
    WindowLog::Instance().handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_CREATE) return false;
        result = -1;
        return true;
    };
    EXPECT_FALSE(CreateWindowEx(0, WindowLog::ClassName(), "refused", 0, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr));
    auto destroyed = WindowLog::Instance().Of(WM_NCDESTROY);
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_FALSE(IsWindow(destroyed[0].hwnd));
    // Class names are compared without regard to case.
    WNDCLASS info;
    EXPECT_TRUE(GetClassInfo(nullptr, "nrvtestWINDOW", &info));
    WNDCLASS again{};
    again.lpfnWndProc = DefWindowProc;
    again.lpszClassName = "NRVTESTWINDOW";
    EXPECT_FALSE(RegisterClass(&again));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

TEST_F(Windows, TextVisibilityAndPositionAreKept) {
    TestWindow w("Ol\xe1");  // Windows-1252
    char text[16];
    EXPECT_EQ(GetWindowText(w.hwnd(), text, sizeof text), 3);
    EXPECT_STREQ(text, "Ol\xe1");
    EXPECT_TRUE(SetWindowText(w.hwnd(), "NRVAlert"));
    EXPECT_EQ(GetWindowText(w.hwnd(), text, 4), 3);  // cut to the buffer
    EXPECT_STREQ(text, "NRV");
    EXPECT_EQ(GetWindowTextLength(w.hwnd()), 8);

    EXPECT_FALSE(IsWindowVisible(w.hwnd()));
    EXPECT_FALSE(ShowWindow(w.hwnd(), SW_SHOWNORMAL));  // it was hidden
    EXPECT_TRUE(IsWindowVisible(w.hwnd()));
    HWND child = MakeChild(w.hwnd(), 1);
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(w.hwnd(), SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));  // a child is seen only with its parent

    RECT r;
    ASSERT_TRUE(GetWindowRect(w.hwnd(), &r));
    EXPECT_EQ(r.right - r.left, 640);  // CW_USEDEFAULT's size
    SetWindowPos(w.hwnd(), nullptr, 5, 6, 70, 80, SWP_NOZORDER);
    GetWindowRect(w.hwnd(), &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{5, 6, 75, 86}));
    SetWindowPos(w.hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(w.hwnd(), &r);
    EXPECT_EQ(r.left, 5);
}

TEST_F(Windows, PaintingIsAskedForUntilValidated) {
    TestWindow w;
    ShowWindow(w.hwnd(), SW_SHOW);
    WindowLog::Instance().Clear();
    UpdateWindow(w.hwnd());
    EXPECT_EQ(WindowLog::Instance().Of(WM_PAINT).size(), 1u);  // the default handling validates
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    InvalidateRect(w.hwnd(), nullptr, TRUE);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
}

TEST_F(Windows, EnumerationForegroundAndTopMostCoverTheMachine) {
    TestWindow a("a"), b("b");
    std::vector<HWND> seen;
    auto collect = [](HWND hwnd, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
        return TRUE;
    };
    EnumWindows(collect, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{b.hwnd(), a.hwnd()}));  // the newest is on top

    EXPECT_TRUE(SetWindowPos(a.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(GetWindowLongPtr(a.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    TestWindow c("c");
    seen.clear();
    EnumWindows(collect, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen,
              (std::vector<HWND>{a.hwnd(), c.hwnd(), b.hwnd()}));  // a stays above the newer c

    EXPECT_TRUE(SetForegroundWindow(b.hwnd()));
    EXPECT_EQ(GetForegroundWindow(), b.hwnd());
    DestroyWindow(b.hwnd());
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(Windows, OnlyTheOwningThreadDestroysAWindowAndAThreadsWindowsEndWithIt) {
    TestWindow w;
    DWORD error = 0;
    BOOL destroyed = TRUE;
    std::thread([&] {
        destroyed = DestroyWindow(w.hwnd());
        error = GetLastError();
    }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));

    HWND theirs = nullptr;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            *static_cast<HWND*>(p) = CreateWindowEx(0, WindowLog::ClassName(), "theirs", 0, 0, 0, 1,
                                                    1, nullptr, nullptr, nullptr, nullptr);
            return 0;
        },
        &theirs, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    ASSERT_TRUE(theirs);
    EXPECT_FALSE(IsWindow(theirs));
}

// A thread that ends with its windows open takes everything they held with it, as DestroyWindow
// would: the surfaces they painted, their menus, their dialogs' fonts and their controls' state.
TEST_F(Windows, AThreadEndingWithItsWindowsOpenReleasesAllTheyHeld) {
    const HINSTANCE program = reinterpret_cast<HINSTANCE>(0x00400000);
    auto leaveWindowsOpen = [&] {
        std::thread([&] {
            HWND frame =
                CreateWindowEx(0, WindowLog::ClassName(), "painted", WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                               LoadMenu(program, MAKEINTRESOURCE(128)), nullptr, nullptr);
            ShowWindow(frame, SW_SHOW);
            UpdateWindow(frame);
            HWND dialog = CreateDialogParam(
                program, MAKEINTRESOURCE(201), frame,
                [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
                    return message == WM_INITDIALOG;
                },
                0);
            SendDlgItemMessage(dialog, 13, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("linha"));
            ShowWindow(dialog, SW_SHOW);
            UpdateWindow(dialog);
        }).join();
    };
    leaveWindowsOpen();  // what the process makes once (the screen, the system's fonts) stays
    const std::size_t surfaces = nrv::ImageSurface::LiveCount();
    const std::size_t menus = nrv::MenuCount();
    const std::size_t gdiObjects = nrv::gdi::ObjectCount();
    for (int i = 0; i < 100; ++i) leaveWindowsOpen();
    EXPECT_EQ(nrv::ImageSurface::LiveCount(), surfaces);
    EXPECT_EQ(nrv::MenuCount(), menus);
    EXPECT_EQ(nrv::gdi::ObjectCount(), gdiObjects);
}

// A pid names a process only with its start time: a window left in the desktop's table by a
// process whose pid this one has since been given is not this process's, nor anyone's.
TEST_F(Windows, AWindowOfAReusedPidIsNoWindow) {
    nrv::desktop::TopLevelWindow earlier;
    earlier.hwnd = nrv::desktop::AllocateWindowHandle();
    earlier.pid = static_cast<DWORD>(nrv::CurrentProcessKey().pid);
    earlier.processStart = nrv::CurrentProcessKey().startTicks - 1;
    earlier.className = "Earlier";
    earlier.visible = true;
    nrv::desktop::AddTopLevel(earlier);
    EXPECT_FALSE(nrv::desktop::FindTopLevel(earlier.hwnd));
    EXPECT_FALSE(IsWindow(earlier.hwnd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    for (const auto& w : nrv::desktop::TopLevelWindows()) EXPECT_NE(w.hwnd, earlier.hwnd);
}

// The owner changes a window's style and text while another thread of the process reads them;
// every read sees one whole state (run by `./nrv tsan` too, which sees any unguarded read).
TEST_F(Windows, StateChangedByTheOwnerIsReadWholeOnAnotherThread) {
    TestWindow top("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = MakeChild(top.hwnd(), 7);
    ASSERT_TRUE(child);
    ASSERT_TRUE(SetWindowText(child, "even"));
    const LONG_PTR base = GetWindowLongPtr(child, GWL_STYLE);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        do {
            char text[16] = {};
            GetWindowText(child, text, sizeof text);
            LONG_PTR style = GetWindowLongPtr(child, GWL_STYLE);
            RECT client{};
            bool whole = IsWindowVisible(child) && GetParent(child) == top.hwnd() &&
                         (style & ~static_cast<LONG_PTR>(WS_TABSTOP)) == base &&
                         GetClientRect(child, &client) && client.right == 30 &&
                         (std::string(text) == "even" || std::string(text) == "odd");
            // Showing a shown window changes nothing, but reads whether it is top-level.
            if (!whole || !ShowWindow(child, SW_SHOW)) ++torn;
            ++reads;
            std::this_thread::yield();  // the owner's next change may come right here
        } while (!done);
    });
    LONG_PTR written = base;
    for (int i = 0; i < 2000 || reads < 100; ++i) {
        bool odd = i % 2 != 0;
        written = odd ? base | WS_TABSTOP : base;
        SetWindowLongPtr(child, GWL_STYLE, written);
        SetWindowText(child, odd ? "odd" : "even");
        std::this_thread::yield();
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(GetWindowLongPtr(child, GWL_STYLE), written);
}

TEST_F(Windows, CreationHookSeesEachWindowBeforeItsFirstMessage) {
    static std::vector<HWND> hooked;
    static HHOOK hook = nullptr;
    hooked.clear();
    hook = SetWindowsHookEx(
        WH_CBT,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (code == HCBT_CREATEWND) {
                hooked.push_back(reinterpret_cast<HWND>(wParam));
                EXPECT_TRUE(
                    WindowLog::Instance().MessagesOf(reinterpret_cast<HWND>(wParam)).empty());
            }
            return CallNextHookEx(hook, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    TestWindow w;
    EXPECT_EQ(hooked, std::vector<HWND>{w.hwnd()});
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    EXPECT_FALSE(SetWindowsHookEx(
        WH_CBT, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0));
}

}  // namespace
