// Kernel handles of this process: one table for every kind of object a HANDLE can name,
// so that CloseHandle and WaitForSingleObject work the same on events, mutexes, processes,
// threads and files. Also the per-thread last-error value.
#pragma once

#include "platform/include/wintypes.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu
#define STATUS_WAIT_0 0x00000000u

BOOL CloseHandle(HANDLE hObject);
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
