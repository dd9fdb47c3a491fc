// ToolHelp: snapshots of the machine's processes. KERNEL32.DLL exports these on Windows 95/98 and
// Windows 2000; Windows NT 3.51 and 4.0 have none of them (GetProcAddress finds nothing there, and
// a direct call fails with ERROR_CALL_NOT_IMPLEMENTED).
#pragma once

#include "platform/include/wintypes.h"

#define TH32CS_SNAPPROCESS 0x00000002u

// The 296-byte entry of the 32-bit system. szExeFile is the program's whole Windows path on
// Windows 95/98 and its file name on Windows NT kinds.
typedef struct tagPROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[260];
} PROCESSENTRY32, *LPPROCESSENTRY32;
static_assert(sizeof(PROCESSENTRY32) == 296, "the entry of the 32-bit system");

// The machine's live processes as they are now (th32ProcessID 0 only). INVALID_HANDLE_VALUE with
// ERROR_INVALID_PARAMETER for other flags; close with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// FALSE with ERROR_NO_MORE_FILES past the last process; ERROR_INVALID_PARAMETER unless
// lppe->dwSize is at least the entry's size.
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
