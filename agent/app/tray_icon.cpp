// The tray icon of the application object: a thread adds the icon every two seconds until it is
// told to stop, so that the icon comes back by itself after a taskbar restart; the monitor window
// is its window and gets its mouse messages as "NRVALERT: Change settings".
#include <atomic>
#include <cstring>

#include "agent/app/alert_app.h"
#include "agent/monitor/main_frame.h"
#include "agent/res/string_table.h"
#include "framework/windows/wnd.h"
#include "platform/include/handles.h"
#include "platform/include/resources.h"
#include "platform/include/shell_notify_icon.h"
#include "platform/include/sync_objects.h"
#include "platform/include/threads.h"

namespace {

constexpr UINT kTrayIconId = 128;
constexpr DWORD kTrayAddPeriodMs = 2000;
constexpr const char* kTrayStopEventName = "NrvAlert_AddIconToTrayStopEvent";

// Filled when the icon starts, then only read (by the tray thread too).
NOTIFYICONDATA trayIconData;

DWORD WINAPI TrayThread(LPVOID parameter) {
    auto* app = static_cast<CAlertApp*>(parameter);
    for (;;) {
        Shell_NotifyIcon(NIM_ADD, &trayIconData);  // fails while the icon is there: fine
        if (WaitForSingleObject(app->trayStopEvent, kTrayAddPeriodMs) != WAIT_TIMEOUT) break;
    }
    app->trayThreadId.store(0);
    return 0;
}

}  // namespace

void CAlertApp::StartTrayIcon() {
    if (hideTaskbarIcon) return;
    if (trayThreadId.load() != 0) return;
    std::memset(&trayIconData, 0, sizeof trayIconData);
    trayIconData.cbSize = NOTIFYICONDATA_V1_SIZE;
    CWnd* main = AfxGetMainWnd();
    trayIconData.hWnd = main ? main->GetSafeHwnd() : nullptr;
    trayIconData.uID = kTrayIconId;
    trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIconData.uCallbackMessage = g_changeSettingsMessage;
    trayIconData.hIcon = LoadIcon(m_hInstance, MAKEINTRESOURCE(kTrayIconId));
    std::strncpy(trayIconData.szTip, LoadAppString(IDS_TRAY_TIP).c_str(),
                 sizeof trayIconData.szTip - 1);
    if (!trayStopEvent) trayStopEvent = CreateEvent(nullptr, FALSE, FALSE, kTrayStopEventName);
    DWORD id = 0;
    trayThread = CreateThread(nullptr, 0, TrayThread, this, 0, &id);
    if (trayThread) trayThreadId.store(id);
}

void CAlertApp::StopTrayIcon() {
    if (trayStopEvent) SetEvent(trayStopEvent);
    if (trayThread) {
        WaitForSingleObject(trayThread, INFINITE);  // the thread ends at its next look
        CloseHandle(trayThread);
        trayThread = nullptr;
    }
    if (trayStopEvent) {
        CloseHandle(trayStopEvent);
        trayStopEvent = nullptr;
    }
    if (!hideTaskbarIcon) Shell_NotifyIcon(NIM_DELETE, &trayIconData);
}
