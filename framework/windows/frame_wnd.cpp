#include "framework/windows/frame_wnd.h"

#include "framework/core/win_app.h"
#include "platform/include/menus.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle) {
    m_lpszMenuName = lpszMenuName;
    int x = rect.left, y = rect.top, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    if (rect.left != CW_USEDEFAULT) {
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    } else {
        y = CW_USEDEFAULT;
    }
    HMENU menu = nullptr;
    if (lpszMenuName) {
        CWinApp* app = AfxGetApp();
        menu = LoadMenu(app ? app->m_hInstance : nullptr, lpszMenuName);
        if (!menu) return FALSE;
    }
    if (CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy,
                 pParentWnd ? pParentWnd->m_hWnd : nullptr, menu))
        return TRUE;
    if (menu) DestroyMenu(menu);
    return FALSE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = AfxFrameWindowClass();
    return TRUE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode) {
    if (CWnd::OnCmdMsg(nID, nCode)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode);
}

void CFrameWnd::OnClose() {
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
    delete this;
}
