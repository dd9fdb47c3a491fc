// The monitor window's handlers for the units that open windows: the tray icon's notifications
// and the settings sheet. Those windows arrive with their own units; until then the tray and its
// commands have nothing to open. (The local alert window's handler is in agent/alertui.)
#include "agent/monitor/main_frame.h"

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM) {
    return 0;
}

void CMainFrame::OnProperties() {}

void CMainFrame::OnHelpCommand() {}
