// The monitor window's handlers for the tray icon's notifications and its help command. The tray
// icon's menu arrives with its unit; until then the tray has nothing to open. (The local alert
// window's handler is in agent/alertui, the settings sheet opens in settings_sheet_opening.cpp.)
#include "agent/monitor/main_frame.h"

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM) {
    return 0;
}

void CMainFrame::OnHelpCommand() {}
