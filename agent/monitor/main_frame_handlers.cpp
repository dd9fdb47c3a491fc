// The monitor window's handlers for the units that open windows: the local alert window, the tray
// icon's notifications and its context menu, help, and the settings sheet. The local alert window
// and the settings sheet arrive with their own units; until then an alert shows no local window
// and "Propriedades" has nothing to open.
#include "agent/monitor/main_frame.h"
#include "framework/core/win_app.h"
#include "platform/include/menus.h"
#include "platform/include/winhelp.h"

namespace {

constexpr UINT kTrayMenuResource = 129;
constexpr DWORD kTrayHelpContext = 1;

}  // namespace

LRESULT CMainFrame::OnLocalAlert(WPARAM, LPARAM) {
    return 0;
}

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

void CMainFrame::OnProperties() {}

void CMainFrame::OnHelpCommand() {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(kTrayHelpContext, HELP_CONTEXT);
}
