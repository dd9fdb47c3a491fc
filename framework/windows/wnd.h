// A framework window: an object over a window handle whose messages go through its message map,
// falling back to the window's own procedure.
#pragma once

#include <string>

#include "framework/core/cmd_target.h"
#include "platform/include/message_box.h"
#include "platform/include/user_timers.h"
#include "platform/include/user_windows.h"
#include "platform/include/wingdi.h"

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)

public:
    CWnd();
    // A window still alive when its object goes is destroyed, without calling back into the object.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object attached to a window; FromHandle makes a temporary one for a window without,
    // which the application's idle time deletes.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    // The window is attached before it receives its first message, whatever its class.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                          DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                          HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    // A child window with control id nID; a null class is the framework's plain window class.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL DestroyWindow();

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // After the window's last message (WM_NCDESTROY), when the object is already detached.
    virtual void PostNcDestroy();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Finds and runs the handler from the message map; FALSE when there is none.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A chance to handle a message before it is dispatched (dialogs take their keys here).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // The window's own handling of the message being handled now.
    LRESULT Default();

    BOOL ShowWindow(int nCmdShow);
    void UpdateWindow();
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(LPCTSTR lpszString);
    std::string GetWindowText() const;
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    BOOL SetForegroundWindow();
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Geometry, children and fonts.
    // Centres a pop-up over its owner (or the alternate one), a window without one on the screen.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    CWnd* GetDlgItem(int nID) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    std::string GetDlgItemText(int nID) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE);
    HFONT GetFont() const;
    void Invalidate(BOOL bErase = TRUE);
    // Attaches a window that exists already and routes its messages through the object.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // A control's own handling of what its parent passes back to it (WM_DRAWITEM,
    // WM_MEASUREITEM, WM_DELETEITEM, and WM_CTLCOLOR* through ON_WM_CTLCOLOR_REFLECT); TRUE when
    // handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // For SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Handlers of the standard messages: each does the window's own handling (Default).
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    // The main window's end ends the application's message loop.
    void OnNcDestroy();
    void OnClose();
    void OnTimer(UINT_PTR nIDEvent);
    // When the session ends for the main window, the application's ExitInstance runs.
    void OnEndSession(BOOL bEnding);
    BOOL OnQueryEndSession();
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    void OnPaint();
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnSize(UINT nType, int cx, int cy);

protected:
    // The next window the calling thread makes is attached to WND before its first message.
    static HHOOK HookCreation(CWnd* wnd);
    static void UnhookCreation(HHOOK hook);
    WNDPROC m_pfnSuper = nullptr;  // the class's own procedure, when it is not the framework's

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam);
};

// The procedure of every framework window: hands the message to the window's object.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The framework's window classes ("NrvWnd" for plain windows, "NrvFrameWnd" for frames),
// registered on first use; returns the class name.
LPCTSTR AfxPlainWindowClass();
LPCTSTR AfxFrameWindowClass();
// Deletes the temporary objects FromHandle made on this thread.
void AfxDeleteTemporaryWindows();
