// The version of Windows the machine plays, as GetVersionEx reports it.
#pragma once

#include "platform/include/wintypes.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;  // set by the caller to sizeof(OSVERSIONINFO), 148
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFO, *POSVERSIONINFO, *LPOSVERSIONINFO;

static_assert(sizeof(OSVERSIONINFO) == 148, "OSVERSIONINFO is 148 bytes");

// Fails with ERROR_INSUFFICIENT_BUFFER unless dwOSVersionInfoSize is 148.
BOOL GetVersionEx(LPOSVERSIONINFO lpVersionInformation);
