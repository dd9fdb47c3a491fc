#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/win_app.h"
#include "framework/windows/frame_wnd.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/test_machine.h"

namespace {

std::vector<std::string> g_calls;
UINT g_alertMessage = 0;  // registered at run time, after the map was built

class CBaseFrame : public CFrameWnd {
    DECLARE_DYNAMIC(CBaseFrame)

public:
    void OnTimer(UINT_PTR id) { g_calls.push_back("base timer " + std::to_string(id)); }
    LRESULT OnPrivate(WPARAM w, LPARAM) {
        g_calls.push_back("base private " + std::to_string(w));
        return 5;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(CBaseFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CBaseFrame, CFrameWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_USER + 8, OnPrivate)
END_MESSAGE_MAP()

class CMonitorFrame : public CBaseFrame {
    DECLARE_DYNCREATE(CMonitorFrame)

public:
    ~CMonitorFrame() override { g_calls.push_back("deleted"); }

protected:
    CMonitorFrame() = default;
    // Handlers may be protected: the map is the class's own.
    int OnCreate(LPCREATESTRUCT cs) {
        g_calls.push_back(std::string("create ") + cs->lpszName);
        return CBaseFrame::OnCreate(cs);
    }
    void OnTimer(UINT_PTR id) {
        g_calls.push_back("timer " + std::to_string(id));
        if (id == 2) CBaseFrame::OnTimer(id);
    }
    LRESULT OnAlert(WPARAM w, LPARAM l) {
        g_calls.push_back("alert " + std::to_string(w) + " " + std::to_string(l));
        return 1;
    }
    void OnProperties() { g_calls.push_back("command 200"); }
    void OnDestroy() {
        g_calls.push_back("destroy");
        CBaseFrame::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CMonitorFrame, CBaseFrame)

BEGIN_MESSAGE_MAP(CMonitorFrame, CBaseFrame)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_alertMessage, OnAlert)
ON_COMMAND(200, OnProperties)
END_MESSAGE_MAP()

class Framework : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    nrvtest::TestMachine machine;
};

TEST_F(Framework, RuntimeClassesCreateObjectsOfTheirClass) {
    CObject* object = RUNTIME_CLASS(CMonitorFrame)->CreateObject();
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(object->IsKindOf(RUNTIME_CLASS(CWinApp)));
    EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, "CMonitorFrame");
    EXPECT_EQ(RUNTIME_CLASS(CWinApp)->CreateObject(), nullptr);  // run-time information only
    delete object;
}

TEST_F(Framework, TheMessageMapRoutesToTheMostDerivedHandler) {
    auto* frame = static_cast<CMonitorFrame*>(RUNTIME_CLASS(CMonitorFrame)->CreateObject());
    ASSERT_TRUE(frame->Create(nullptr, "NRVAlert", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                              nullptr, MAKEINTRESOURCE(128)));
    EXPECT_EQ(frame->GetMenuResourceName(), MAKEINTRESOURCE(128));
    HWND hwnd = frame->m_hWnd;
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), frame);
    char cls[32];
    GetClassName(hwnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "NrvFrameWnd");

    SendMessage(hwnd, WM_TIMER, 1, 0);
    SendMessage(hwnd, WM_TIMER, 2, 0);  // the derived handler passes this one to its base
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 8, 3, 0), 5);  // only the base maps it
    g_alertMessage = RegisterWindowMessage("NRVALERT ALERT");
    EXPECT_EQ(SendMessage(hwnd, g_alertMessage, 4, 9), 1);
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(200, 0), 0);
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 9, 0, 0), 0);  // unmapped: the window's own handling
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"create NRVAlert", "timer 1", "timer 2", "base timer 2",
                                        "base private 3", "alert 4 9", "command 200"}));

    // The frame's close box destroys it, and the object deletes itself after its last message.
    g_calls.clear();
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"destroy", "deleted"}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(Framework, WindowTimersReachTheMapFromTheMessageLoop) {
    nrv::MakeMachineClockVirtual(1'000'000'000'000'000);
    auto* frame = static_cast<CMonitorFrame*>(RUNTIME_CLASS(CMonitorFrame)->CreateObject());
    ASSERT_TRUE(frame->Create(nullptr, "t"));
    EXPECT_EQ(frame->SetTimer(9, 60000), 9u);
    g_calls.clear();
    nrv::AdvanceClock(180000);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"timer 9", "timer 9", "timer 9"}));
    frame->DestroyWindow();
}

}  // namespace
