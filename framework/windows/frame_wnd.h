// A frame window: a top-level framework window that ends with its close box, deletes its own
// object when its window is gone, and passes the commands it does not handle to the application.
#pragma once

#include "framework/windows/wnd.h"

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd() = default;

    // Position and size left to the system.
    static const RECT rectDefault;

    // A null class is the framework's frame class. The menu resource, when named, is loaded from
    // the program's resources and becomes the frame's menu bar; a menu that cannot be loaded fails
    // the creation.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr,
                LPCTSTR lpszMenuName = nullptr, DWORD dwExStyle = 0);
    LPCTSTR GetMenuResourceName() const { return m_lpszMenuName; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnClose();

protected:
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    LPCTSTR m_lpszMenuName = nullptr;
};
