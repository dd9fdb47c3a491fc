// Files of the machine's drive through handles: open an existing file, read, write, and its times.
// Names are Windows paths ("C:\..."), matched without regard to case; a name that would lead out
// of the machine is refused with ERROR_ACCESS_DENIED. Share modes hold machine-wide.
#pragma once

#include "platform/include/wintypes.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

// The only creation disposition there is: the machine's files are opened, never made, here.
#define OPEN_EXISTING 3u

#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_OVERLAPPED 0x40000000u

typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Opens an existing regular file. Fails with ERROR_FILE_NOT_FOUND (also for any "\\.\" name:
// the machine has no named pipes or devices), ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (a
// directory, or a name leading out of the machine), ERROR_SHARING_VIOLATION, or
// ERROR_INVALID_PARAMETER for a disposition other than OPEN_EXISTING. Security attributes,
// flags and template are accepted and not used: every handle completes its I/O at once.
HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                  DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// Synchronous; with an OVERLAPPED, its Offset/OffsetHigh give the position, InternalHigh gets the
// count, and its event is left as it is. Reading at the end gives TRUE with 0 bytes.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
// A write stamps the file's last-write time with the machine clock.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);

// Times in UTC. The creation time is the host's birth time of the file where its file system
// keeps one, else the last-write time.
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime);
// Needs a handle with GENERIC_WRITE. The creation time cannot be changed on the host and is
// accepted and left as it is.
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);
