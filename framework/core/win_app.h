// The application object: made before the entry point, it starts the program (InitInstance),
// runs the main thread's message loop and ends it (ExitInstance), and holds the command line,
// the show mode, the help file name and the main window.
#pragma once

#include <string>

#include "framework/core/cmd_target.h"
#include "framework/windows/wnd.h"
#include "platform/include/cursors.h"
#include "platform/include/user_messages.h"

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    // The program's one application object; a null name takes the title of the program's
    // string table (AFX_IDS_APP_TITLE) when the program starts, or else the program's name.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // TRUE runs the message loop; FALSE ends the program (after ExitInstance).
    virtual BOOL InitInstance();
    // The message loop, with idle time between messages; returns ExitInstance's code at WM_QUIT.
    virtual int Run();
    // The program's exit code: by default the WM_QUIT's.
    virtual int ExitInstance();
    // Idle work between messages; TRUE asks for more. The first call deletes temporary window
    // objects.
    virtual BOOL OnIdle(LONG lCount);
    // Offers a message to its window and that window's parents before it is dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Gets and dispatches one message; FALSE at WM_QUIT.
    virtual BOOL PumpMessage();

    // 1 shows the wait cursor, -1 takes back one such call, 0 shows it again if it is on.
    virtual void DoWaitCursor(int nCode);

    // Shows help topic DWDATA of the program's help file (m_helpFilePath) with command NCMD.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001);
    // The framework's exit command (a frame menu's "Exit"): closes the main window.
    void OnAppExit();

    // The look of the program's dialogs: three-dimensional controls, and the background and text
    // colours every dialog of the program paints with.
    BOOL Enable3dControls();
    void SetDialogBkColor(COLORREF clrCtlBk = RGB(192, 192, 192),
                          COLORREF clrCtlText = RGB(0, 0, 0));
    BOOL m_3dControls = FALSE;
    BOOL m_dialogColors = FALSE;  // SetDialogBkColor was called: dialogs paint with its colours
    COLORREF m_dialogBkColor = RGB(255, 255, 255);
    COLORREF m_dialogTextColor = RGB(0, 0, 0);

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    // The arguments after the program's name, joined by blanks, in the system code page.
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    std::string m_appName;
    std::string m_exeName;       // the program's file name without its extension
    std::string m_helpFilePath;  // by default the program's name with ".HLP"
    MSG m_msgCur{};
    DWORD m_nThreadID = 0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend int AfxWinMain(int argc, char** argv);
    void SetUpFromCommandLine(int argc, char** argv);
    std::string m_commandLine;
};

// The framework's commands.
inline constexpr UINT ID_APP_EXIT = 0xE141;

// The string of the program's string table that names the application.
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
// The program's string table, which a Windows program carries in its image: the program names the
// function that loads its string `id` (empty when it has none) before it starts.
using AfxStringLoader = std::string (*)(UINT id);
void AfxSetStringTable(AfxStringLoader loader);
// String ID of the program's table; empty when it has none.
std::string AfxLoadString(UINT id);

// The wait cursor of the calling thread, counted: what CWinApp::DoWaitCursor does.
void AfxDoWaitCursor(int nCode);

// The wait cursor while the object lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

// The application object, or null before it is made.
CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
// A message box owned by the main window, captioned with the application's name.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK);
// The program's entry: runs the application object as Windows runs a program's WinMain.
int AfxWinMain(int argc, char** argv);
