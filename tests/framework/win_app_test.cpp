#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/win_app.h"
#include "framework/windows/frame_wnd.h"
#include "platform/include/menus.h"
#include "platform/include/nrv/desktop_notices.h"
#include "tests/support/test_machine.h"

namespace {

std::vector<std::string> g_steps;

class CTestFrame : public CFrameWnd {
public:
    void OnAbout() { g_steps.push_back("frame about"); }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(300, OnAbout)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    explicit CTestApp(bool start = true) : start_(start) { m_helpFilePath = "Trelv3.hlp"; }

    BOOL InitInstance() override {
        g_steps.push_back(std::string("init [") + m_lpCmdLine + "]");
        if (!start_) return FALSE;
        auto* frame = new CTestFrame;
        frame->Create(nullptr, "main");
        m_pMainWnd = frame;
        // Commands the frame does not handle go on to the application.
        frame->SendMessage(WM_COMMAND, 57664, 0);
        frame->SendMessage(WM_COMMAND, 300, 0);
        frame->PostMessage(WM_CLOSE);
        return TRUE;
    }
    int ExitInstance() override {
        g_steps.push_back("exit");
        return CWinApp::ExitInstance() + 40;
    }
    void OnAppAbout() { g_steps.push_back("app about"); }

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool start_;
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(57664, OnAppAbout)
END_MESSAGE_MAP()

int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return AfxWinMain(static_cast<int>(argv.size()), argv.data());
}

TEST(WinApp, ClosingTheMainFrameEndsTheLoopAndExitInstanceGivesTheCode) {
    nrvtest::TestMachine machine;
    g_steps.clear();
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    // The arguments in the machine's code page, as a program gets them: taken as they are.
    EXPECT_EQ(RunProgram({"/opt/C/WINNT/System32/NRVALERT.EXE", "/EXE", "-l", "Ol\xe1"}), 40);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"init [/EXE -l Ol\xe1]", "app about",
                                                 "frame about", "exit"}));
    EXPECT_EQ(app.m_exeName, "NRVALERT");
    EXPECT_EQ(app.m_appName, "NRVALERT");
    EXPECT_EQ(app.m_helpFilePath, "Trelv3.hlp");  // set at construction, kept
    EXPECT_EQ(app.m_nCmdShow, SW_SHOWNORMAL);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);  // the frame is gone
    nrv::ClearRecordedNotices();
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox("falhou", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "NRVALERT: falhou\n");
}

TEST(WinApp, AFramesMenuIsItsMenuBarAndTheExitCommandClosesTheMainWindow) {
    nrvtest::TestMachine machine;
    CWinApp app;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                              MAKEINTRESOURCE(128)));
    app.m_pMainWnd = frame;
    HWND hwnd = frame->m_hWnd;
    HMENU menu = GetMenu(hwnd);
    ASSERT_TRUE(menu);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), ID_APP_EXIT);
    // The frame passes the command on to the application, which closes its main window.
    SendMessage(hwnd, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsMenu(menu));
    // A menu that is not there fails the frame.
    auto* without = new CFrameWnd;
    EXPECT_FALSE(without->Create(nullptr, "x", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                                 MAKEINTRESOURCE(999)));
    delete without;
}

std::string TestStrings(UINT id) {
    return id == AFX_IDS_APP_TITLE ? "Alerta Local" : "";
}

TEST(WinApp, WithoutANameTheApplicationTakesTheTitleOfItsStringTable) {
    nrvtest::TestMachine machine;
    AfxSetStringTable(&TestStrings);
    {
        CTestApp app(false);
        RunProgram({"/opt/C/WINNT/System32/NRVALERT.EXE"});
        EXPECT_EQ(app.m_appName, "Alerta Local");
        testing::internal::CaptureStderr();
        AfxMessageBox("falhou");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Alerta Local: falhou\n");
    }
    // A table without the title leaves the program's name.
    AfxSetStringTable([](UINT) { return std::string(); });
    {
        CTestApp app(false);
        RunProgram({"/opt/C/WINNT/System32/NRVALERT.EXE"});
        EXPECT_EQ(app.m_appName, "NRVALERT");
    }
    AfxSetStringTable(nullptr);
}

TEST(WinApp, AFailedInitInstanceStillRunsExitInstance) {
    nrvtest::TestMachine machine;
    g_steps.clear();
    CTestApp app(false);
    EXPECT_EQ(RunProgram({"agent"}), 40);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"init []", "exit"}));
}

TEST(WinApp, TheSessionEndRunsExitInstanceForTheMainWindow) {
    nrvtest::TestMachine machine;
    g_steps.clear();
    CTestApp app(false);
    auto* frame = new CTestFrame;
    ASSERT_TRUE(frame->Create(nullptr, "main"));
    app.m_pMainWnd = frame;
    EXPECT_EQ(frame->SendMessage(WM_QUERYENDSESSION), TRUE);
    frame->SendMessage(WM_ENDSESSION, FALSE);
    EXPECT_TRUE(g_steps.empty());
    frame->SendMessage(WM_ENDSESSION, TRUE);
    EXPECT_EQ(g_steps, std::vector<std::string>{"exit"});
    frame->DestroyWindow();
}

}  // namespace

namespace {

TEST(WaitCursor, ShowsTheWaitCursorUntilTheLastEndAndThenTheOneBefore) {
    nrvtest::TestMachine machine;
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_TRUE(arrow);
    ASSERT_TRUE(wait);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), wait);
    EXPECT_EQ(GetCursor(), arrow);
    HCURSOR beam = LoadCursor(nullptr, IDC_IBEAM);
    SetCursor(beam);
    CWnd target;
    target.BeginWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    {
        CWaitCursor nested;
        EXPECT_EQ(GetCursor(), wait);
        // A message box set the arrow meanwhile: Restore shows the wait cursor again.
        SetCursor(arrow);
        nested.Restore();
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), wait);
    target.EndWaitCursor();
    EXPECT_EQ(GetCursor(), beam);
    // An end without a begin changes nothing.
    target.EndWaitCursor();
    EXPECT_EQ(GetCursor(), beam);
    EXPECT_FALSE(LoadCursor(nullptr, MAKEINTRESOURCE(4242)));
}

}  // namespace
