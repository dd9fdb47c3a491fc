// The monitor window's handlers for the tray icon: its notifications, its context menu and help.
// (The local alert window's handler is in agent/alertui, the settings sheet opens in
// settings_sheet_opening.cpp.)
#include "agent/monitor/main_frame.h"
#include "framework/core/win_app.h"
#include "platform/include/menus.h"
#include "platform/include/winhelp.h"

namespace {

constexpr UINT kTrayMenuResource = 129;
constexpr DWORD kTrayHelpContext = 1;

}  // namespace

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM lParam) {
    switch (lParam) {
        case WM_LBUTTONDBLCLK:
            OnProperties();
            break;
        case WM_RBUTTONDOWN:
            ShowTrayMenu();
            break;
        default:
            break;
    }
    return 0;
}

void CMainFrame::ShowTrayMenu() {
    HMENU menu = LoadMenu(AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr,
                          MAKEINTRESOURCE(kTrayMenuResource));
    if (!menu) return;
    POINT at{};
    GetCursorPos(&at);
    // In the foreground, so that the menu closes when the user clicks elsewhere.
    SetForegroundWindow();
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd,
                   nullptr);
    DestroyMenu(menu);
}

void CMainFrame::OnHelpCommand() {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(kTrayHelpContext, HELP_CONTEXT);
}
