// Processes: CreateProcess runs a machine program (see platform/kernel32/machine_programs.h), its
// handle can be waited on (WaitForSingleObject, platform/include/handles.h) and asked for its exit
// code. Exit codes are those of Linux: 0..255, or 128 + the signal that ended a process.
#pragma once

#include "platform/include/wintypes.h"

#define STILL_ACTIVE 259u

// The creation flags the layer knows; any other fails CreateProcess with ERROR_INVALID_PARAMETER.
// Every program runs in a process group of its own, so CREATE_NEW_PROCESS_GROUP changes nothing;
// with CREATE_NEW_CONSOLE or DETACHED_PROCESS it shares no terminal or standard streams.
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define CREATE_DEFAULT_ERROR_MODE 0x04000000u

#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESTDHANDLES 0x00000100u

typedef struct _STARTUPINFO {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFO, *LPSTARTUPINFO;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Starts the program lpApplicationName names (taken as it is, relative names found as
// SearchMachineFile finds them), or else the one the first token of lpCommandLine names (".EXE"
// added when it has no extension). The child's command line is lpCommandLine, or
// lpApplicationName when that is NULL. The current directory is lpCurrentDirectory or the
// caller's; the child runs as the caller does (LocalSystem stays LocalSystem).
// Not supported (ERROR_NOT_SUPPORTED): inherited handles, an environment block,
// STARTF_USESTDHANDLES. Fails with ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY,
// ERROR_BAD_EXE_FORMAT, ERROR_ACCESS_DENIED or ERROR_INVALID_PARAMETER.
BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                   LPSECURITY_ATTRIBUTES lpProcessAttributes,
                   LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                   DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                   LPSTARTUPINFO lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
// STILL_ACTIVE while the process runs.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Ends the process at once; its exit code becomes uExitCode. FALSE with ERROR_ACCESS_DENIED when
// it has already ended.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
DWORD GetCurrentProcessId();
[[noreturn]] void ExitProcess(UINT uExitCode);
// The command line the process was started with.
LPSTR GetCommandLine();
