// The monitor window's handlers for the units that open windows: the local alert window, the tray
// icon's notifications and the settings sheet. Those windows arrive with their own units; until
// then an alert shows no local window and the tray and its commands have nothing to open.
#include "agent/monitor/main_frame.h"

LRESULT CMainFrame::OnLocalAlert(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM) {
    return 0;
}

void CMainFrame::OnProperties() {}

void CMainFrame::OnHelpCommand() {}
