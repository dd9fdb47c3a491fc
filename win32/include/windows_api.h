// The Windows API as the Win32 build compiles the agent: mingw-w64's own headers stand in for
// every Windows-named header of platform/include (the build makes one forwarding header per
// name), so the agent and the framework meet the real declarations.
#pragma once

#include <windows.h>
// Included after windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>
#include <dbt.h>
#include <ktmw32.h>
#include <shellapi.h>
#include <tlhelp32.h>

// windowsx.h would bring these two and also macros that take the framework's member names
// (SubclassWindow among them).
#ifndef GET_X_LPARAM
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
#endif
