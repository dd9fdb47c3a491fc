// Small checks on the platform: which Windows family runs, and whether a named mutex exists.
// They are cheap, need no set-up and fail quietly.
#pragma once

#include "platform/include/wintypes.h"

// dwPlatformId of GetVersionEx (1 Windows 95/98, 2 Windows NT), asked once per process; -1 when
// the version cannot be read.
int GetPlatformId();

// Version number (major x 100 + minor) and OS code (1 Windows 95, 2 Windows 98, 3 NT 3.51,
// 4 NT 4.0, 5 Windows 2000, 2 another NT, else the platform id), asked once per process.
// -1 when the version cannot be read; `versionNumber` then gets 0.
int QueryOsVersionCode(int* versionNumber);

// Whether the named mutex can be opened with full access.
BOOL IsMutexPresent(LPCSTR name);

// Forgets the cached answers, as a new process would (tests).
void ResetPlatformChecks();
