// Threads of this process: creation, identity and end. A thread handle is a kernel object that
// WaitForSingleObject waits on until the thread has ended.
#pragma once

#include "platform/include/handles.h"
#include "platform/include/wintypes.h"

#define STILL_ACTIVE 259u

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// dwCreationFlags must be 0; the stack size is a hint (the host's default is never shrunk).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId);
// Thread and process identifiers share one machine-wide space, as on Windows.
DWORD GetCurrentThreadId();
[[noreturn]] void ExitThread(DWORD dwExitCode);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
