// Facts about the machine and the caller that Windows hands out as text: the Windows and system
// directories, the computer's name and the name of the user the process runs as.
#pragma once

#include "platform/include/wintypes.h"

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

// Both return the length copied (without the terminator), or, when uSize is too small, the size
// needed (with the terminator) and leave the buffer alone.
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize);

// *nSize: in, the buffer's size; out, the length copied (without the terminator), or the size
// needed (with it) on failure with ERROR_BUFFER_OVERFLOW.
BOOL GetComputerName(LPSTR lpBuffer, LPDWORD nSize);

// The process's identity: "SYSTEM" for a service running as LocalSystem. *pcbBuffer: in, the
// buffer's size; out, the size used or needed, both with the terminator
// (ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer);
