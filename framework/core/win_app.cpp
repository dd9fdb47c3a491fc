#include "framework/core/win_app.h"

#include <cstdio>

#include "platform/include/modules.h"
#include "platform/include/threads.h"
#include "platform/include/winhelp.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

CWinApp* g_app = nullptr;
AfxStringLoader g_stringLoader = nullptr;

std::string ProgramName(const char* argv0) {
    std::string path = argv0 ? argv0 : "";
    auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (lpszAppName) m_appName = lpszAppName;
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

// The arguments are the program's as Windows gives them, in the ANSI code page already: they are
// taken as they are.
void CWinApp::SetUpFromCommandLine(int argc, char** argv) {
    m_commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) m_commandLine += ' ';
        m_commandLine += argv[i];
    }
    m_lpCmdLine = m_commandLine.data();
    m_exeName = ProgramName(argc > 0 ? argv[0] : nullptr);
    if (m_appName.empty() && g_stringLoader) m_appName = g_stringLoader(AFX_IDS_APP_TITLE);
    if (m_appName.empty()) m_appName = m_exeName;
    if (m_helpFilePath.empty()) m_helpFilePath = m_exeName + ".HLP";
    m_hInstance = GetModuleHandle(nullptr);
    m_nThreadID = GetCurrentThreadId();
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    for (;;) {
        MSG peek;
        LONG idle = 0;
        while (!PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
        }
        if (!PumpMessage()) return ExitInstance();
    }
}

int CWinApp::ExitInstance() {
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount == 0) AfxDeleteTemporaryWindows();
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    for (HWND hwnd = pMsg->hwnd; hwnd; hwnd = GetParent(hwnd)) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        if (wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
    }
    return FALSE;
}

BOOL CWinApp::PumpMessage() {
    if (GetMessage(&m_msgCur, nullptr, 0, 0) <= 0) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

void AfxSetStringTable(AfxStringLoader loader) {
    g_stringLoader = loader;
}

void CWinApp::DoWaitCursor(int nCode) {
    AfxDoWaitCursor(nCode);
}

namespace {

struct WaitCursorState {
    int count = 0;
    HCURSOR restore = nullptr;
};
thread_local WaitCursorState t_wait;

}  // namespace

void AfxDoWaitCursor(int nCode) {
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    if (nCode > 0) {
        HCURSOR previous = SetCursor(wait);
        if (t_wait.count++ == 0) t_wait.restore = previous;
    } else if (nCode < 0) {
        if (t_wait.count == 0) return;
        if (--t_wait.count == 0) SetCursor(t_wait.restore);
    } else if (t_wait.count > 0) {
        SetCursor(wait);
    }
}

namespace {

// The application's wait cursor, or the thread's before there is an application.
void AppWaitCursor(int nCode) {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(nCode);
    else
        AfxDoWaitCursor(nCode);
}

}  // namespace

void CCmdTarget::BeginWaitCursor() {
    AppWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
    AppWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
    AppWaitCursor(0);
}

CWaitCursor::CWaitCursor() {
    AppWaitCursor(1);
}

CWaitCursor::~CWaitCursor() {
    AppWaitCursor(-1);
}

void CWaitCursor::Restore() {
    AppWaitCursor(0);
}

std::string AfxLoadString(UINT id) {
    return g_stringLoader ? g_stringLoader(id) : std::string();
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    CWnd* main = AfxGetMainWnd();
    ::WinHelp(main ? main->m_hWnd : nullptr, m_helpFilePath.c_str(), nCmd, dwData);
}

BOOL CWinApp::Enable3dControls() {
    m_3dControls = TRUE;
    return TRUE;
}

void CWinApp::SetDialogBkColor(COLORREF clrCtlBk, COLORREF clrCtlText) {
    m_dialogColors = TRUE;
    m_dialogBkColor = clrCtlBk;
    m_dialogTextColor = clrCtlText;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType) {
    CWnd* main = AfxGetMainWnd();
    return MessageBox(main ? main->m_hWnd : nullptr, lpszText,
                      g_app ? g_app->m_appName.c_str() : nullptr, nType);
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fputs("no application object\n", stderr);
        return 1;
    }
    app->SetUpFromCommandLine(argc, argv);
    if (!app->InitInstance()) {
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
