// Named pipes of the machine: "\\.\pipe\NAME", made by a server with CreateNamedPipe and opened
// by clients with CreateFile; both ends read and write with ReadFile and WriteFile.
#pragma once

#include "platform/include/files.h"

#define PIPE_ACCESS_INBOUND 0x00000001
#define PIPE_ACCESS_OUTBOUND 0x00000002
#define PIPE_ACCESS_DUPLEX 0x00000003
#define PIPE_TYPE_BYTE 0x00000000
#define PIPE_TYPE_MESSAGE 0x00000004
#define PIPE_READMODE_BYTE 0x00000000
#define PIPE_READMODE_MESSAGE 0x00000002
#define PIPE_WAIT 0x00000000
#define PIPE_UNLIMITED_INSTANCES 255
#define NMPWAIT_USE_DEFAULT_WAIT 0x00000000u
#define NMPWAIT_WAIT_FOREVER 0xFFFFFFFFu

// The server's end; every instance of one name is served from one place, and the first server
// of a name on the machine owns it until it closes its last instance (ERROR_ACCESS_DENIED for
// another process meanwhile).
HANDLE CreateNamedPipe(LPCSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances,
                       DWORD nOutBufferSize, DWORD nInBufferSize, DWORD nDefaultTimeOut,
                       LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Waits for a client to open the pipe; FALSE with ERROR_PIPE_CONNECTED when one already has.
BOOL ConnectNamedPipe(HANDLE hNamedPipe, LPOVERLAPPED lpOverlapped);
BOOL DisconnectNamedPipe(HANDLE hNamedPipe);
// Waits, at most the time-out of machine time (NMPWAIT_USE_DEFAULT_WAIT: 50 ms), until an
// instance of the pipe is listening, without taking it; FALSE with ERROR_SEM_TIMEOUT when none
// comes, and at once with ERROR_FILE_NOT_FOUND when the pipe has no server. (CreateFile of a
// pipe whose instances all have clients fails at once with ERROR_PIPE_BUSY.)
BOOL WaitNamedPipe(LPCSTR lpNamedPipeName, DWORD nTimeOut);
