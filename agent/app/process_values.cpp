#include "agent/app/process_values.h"

OSVERSIONINFO g_osVersion = {};
std::atomic<LONG> ServiceStartState{0};
std::atomic<bool> g_startupFailed{false};
BOOL SessionEnding = FALSE;
HWND g_mainWindowHandle = nullptr;
CMainFrame* g_monitorWindow = nullptr;
