// The values the application object sets up for the whole process and the other units read.
#pragma once

#include <atomic>

#include "platform/include/os_version.h"
#include "platform/include/wintypes.h"

class CMainFrame;

// Filled by GetVersionEx when the application object is made and again at InitInstance.
extern OSVERSIONINFO g_osVersion;

// Hand-shake between InitInstance and the service main routine (which runs on another thread):
// 2 InitInstance waits for the service to start, 1 the service main routine has begun, 0
// InitInstance has finished.
extern std::atomic<LONG> ServiceStartState;

// Set by InitInstance before it gives ServiceStartState 0 when start-up failed, so that the
// service main routine reports the service stopped with an error instead of running.
extern std::atomic<bool> g_startupFailed;

// Set by the monitor window when Windows ends; read and cleared by ExitInstance.
extern BOOL SessionEnding;

// The monitor window, once made: its handle and its object.
extern HWND g_mainWindowHandle;
extern CMainFrame* g_monitorWindow;

inline bool IsWindows9x() {
    return g_osVersion.dwPlatformId == 1;
}
