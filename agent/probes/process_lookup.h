// Whether a program or a service runs, and the stop and start of a service with their waits:
// programs through the ToolHelp snapshot (Windows 95/98, Windows 2000) or the performance data
// of the registry (Windows NT), services through the service control manager.
#pragma once

#include <cstddef>

#include "platform/include/wintypes.h"

// How long the stop and start of a service, and the end of "SNMP.EXE -CLOSE", are waited for:
// 30 seconds, the time Windows' own control manager gives a service to answer. A service or
// program that takes longer is left as it is, and the caller goes on.
inline constexpr DWORD kServiceWaitSeconds = 30;

// Waits for a program this process started to end, looking once a second, at most
// kServiceWaitSeconds; true when it ended. One that has not is ended here.
bool WaitForProgramEnd(HANDLE process);

// True when a running process's executable text ends with `executableName` (without regard to
// case); false when the ToolHelp functions are missing.
bool IsProcessRunning(LPCSTR executableName);
// True when a process instance of that name (no extension) is in the performance data.
bool IsProcessRunningNT(LPCSTR instanceName);
// The walk of a performance data block: whether its first object has an instance named `name`.
// Every offset is checked against the block: a malformed block gives false.
bool PerfDataHasInstance(const BYTE* block, std::size_t size, LPCSTR name);

// True when the service's current state is SERVICE_RUNNING.
bool IsServiceRunning(LPCSTR serviceName);
// Stop (start) the service and wait, a second at a time and at most kServiceWaitSeconds, while
// it is stop-pending (start-pending). 0, or 5 when the control manager cannot be opened.
int StopServiceAndWait(LPCSTR serviceName);
int StartServiceAndWait(LPCSTR serviceName);
