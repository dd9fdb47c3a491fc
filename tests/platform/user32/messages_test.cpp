#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/include/threads.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/machine/desktop_db.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::TestWindow;
using nrvtest::WindowLog;

class Messages : public ::testing::Test {
protected:
    void SetUp() override { WindowLog::Instance().Clear(); }
    void TearDown() override { WindowLog::Instance().Clear(); }
    nrvtest::TestMachine machine;
};

// Runs a message loop on a thread of its own, with one window, until WM_QUIT.
class LoopThread {
public:
    LoopThread() {
        thread_ = std::thread([this] {
            hwnd_ = CreateWindowEx(0, WindowLog::ClassName(), "loop", 0, 0, 0, 1, 1, nullptr,
                                   nullptr, nullptr, nullptr);
            id_ = GetCurrentThreadId();
            ready_ = true;
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
            DestroyWindow(hwnd_);
        });
        while (!ready_) std::this_thread::yield();
    }
    ~LoopThread() {
        PostThreadMessage(id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }
    DWORD id() const { return id_; }

private:
    std::thread thread_;
    std::atomic<bool> ready_{false};
    HWND hwnd_ = nullptr;
    DWORD id_ = 0;
};

TEST_F(Messages, PostedMessagesComeBeforeTheQuitThatEndsTheLoop) {
    TestWindow w;
    PostMessage(w.hwnd(), WM_USER + 1, 1, 2);
    PostQuitMessage(3);
    PostMessage(w.hwnd(), WM_USER + 2, 0, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 3, 0, 0);
    std::vector<UINT> got;
    MSG msg;
    BOOL more;
    while ((more = GetMessage(&msg, nullptr, 0, 0)) > 0) {
        got.push_back(msg.message);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(more, FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_EQ(WindowLog::Instance().Of(WM_USER + 1).size(), 1u);
    EXPECT_EQ(WindowLog::Instance().Of(WM_USER + 3).size(),
              0u);  // a thread message reaches no window

    // Filters take a range, and leave the rest queued.
    PostMessage(w.hwnd(), WM_USER + 5, 0, 0);
    PostMessage(w.hwnd(), WM_USER + 9, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 8, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 9));
    ASSERT_TRUE(PeekMessage(&msg, w.hwnd(), 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, SendToAnotherThreadWaitsForItsLoopAndAnswers) {
    LoopThread loop;
    std::atomic<DWORD> handledOn{0};
    WindowLog::Instance().handler = [&](HWND, UINT message, WPARAM wParam, LPARAM,
                                        LRESULT& result) {
        if (message != WM_USER) return false;
        handledOn = GetCurrentThreadId();
        EXPECT_TRUE(InSendMessage());
        result = static_cast<LRESULT>(wParam * 2);
        return true;
    };
    EXPECT_EQ(SendMessage(loop.hwnd(), WM_USER, 21, 0), 42);
    EXPECT_EQ(handledOn.load(), loop.id());
    EXPECT_FALSE(InSendMessage());
}

TEST_F(Messages, AThreadWaitingOnASendStillAnswersSendsToItself) {
    // The other thread's handler sends back to our window while we wait for it: no deadlock.
    TestWindow mine("mine");
    LoopThread loop;
    HWND me = mine.hwnd();
    WindowLog::Instance().handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message == WM_USER && hwnd == loop.hwnd()) {
            result = SendMessage(me, WM_USER + 1, 0, 0) + 1;
            return true;
        }
        if (message == WM_USER + 1 && hwnd == me) {
            result = 10;
            return true;
        }
        return false;
    };
    EXPECT_EQ(SendMessage(loop.hwnd(), WM_USER, 0, 0), 11);
}

TEST_F(Messages, BroadcastSendReachesOurOwnWindowInsideTheCall) {
    TestWindow a("a"), b("b");
    UINT alert = RegisterWindowMessage("NRVALERT ALERT");
    SendMessage(HWND_BROADCAST, alert, 1, 2);
    EXPECT_EQ(WindowLog::Instance().Of(alert).size(), 2u);  // both handled before the call returned
    PostMessage(HWND_BROADCAST, alert, 3, 4);
    EXPECT_EQ(WindowLog::Instance().Of(alert).size(), 2u);  // posted: not yet
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    auto seen = WindowLog::Instance().Of(alert);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].wParam, 3u);
    EXPECT_EQ(seen[3].lParam, 4);
}

TEST_F(Messages, RegisteredMessagesAreOneNumberPerNameInAnyCase) {
    UINT close = RegisterWindowMessage("NRVALERT: Close");
    EXPECT_GE(close, 0xC000u);
    EXPECT_LE(close, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("nrvalert: close"), close);
    EXPECT_NE(RegisterWindowMessage("NRVHCI:  Device info requested"), close);
    EXPECT_NE(RegisterWindowMessage("NRVHCI: Device info requested"),  // one blank is another name
              RegisterWindowMessage("NRVHCI:  Device info requested"));
    EXPECT_EQ(RegisterWindowMessage("A\xc7\xc3O"),
              RegisterWindowMessage("a\xe7\xe3o"));  // AÇÃO, ação
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    // Another process of the machine gets the same number; the name keeps its first spelling.
    auto posted = machine.Tool({"post", "NRVALERT: CLOSE", "0", "0"});
    EXPECT_NE(posted.out.find("(0x" +
                              [&] {
                                  char hex[8];
                                  std::snprintf(hex, sizeof hex, "%04X", close);
                                  return std::string(hex);
                              }() +
                              ")"),
              std::string::npos)
        << posted.out;
    std::string name;
    ASSERT_TRUE(nrv::desktop::RegisteredMessageName(close, name));
    EXPECT_EQ(name, "NRVALERT: Close");
}

TEST_F(Messages, BadTargetsFailWithWindowsErrors) {
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x12345678), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostThreadMessage(1, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, reinterpret_cast<HWND>(0x12345678), 0, 0), -1);
    // A WM_TIMER that another program posts names no code of ours: nothing is called.
    TestWindow w;
    MSG fake{w.hwnd(), WM_TIMER, 1, 0x1234, 0, {0, 0}};
    EXPECT_EQ(DispatchMessage(&fake), 0);
}

}  // namespace
