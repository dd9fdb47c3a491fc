// The event log functions of the platform layer: event sources write typed, numbered entries with
// insertion strings and data into the machine's logs (Windows NT only).
#pragma once

#include "platform/include/wintypes.h"

typedef PVOID PSID;

// Event types.
#define EVENTLOG_SUCCESS 0x0000u
#define EVENTLOG_ERROR_TYPE 0x0001u
#define EVENTLOG_WARNING_TYPE 0x0002u
#define EVENTLOG_INFORMATION_TYPE 0x0004u
#define EVENTLOG_AUDIT_SUCCESS 0x0008u
#define EVENTLOG_AUDIT_FAILURE 0x0010u

// The longest insertion string ReportEvent takes, in characters, and the most binary data.
#define EVENTLOG_MAX_STRING_LENGTH 31839u
#define EVENTLOG_MAX_DATA_SIZE 0x3FFFFu

// A handle for writing entries of `lpSourceName` into the log whose registry key holds the
// source (under System\CurrentControlSet\Services\EventLog), or the Application log when none
// does; the log is chosen here, once. lpUNCServerName: null, empty or this computer's name (with
// or without the leading "\\"); another computer fails with RPC_S_SERVER_UNAVAILABLE. Null with
// ERROR_INVALID_PARAMETER for a missing source name, and with ERROR_CALL_NOT_IMPLEMENTED on
// Windows 95 and 98, which have no event log.
HANDLE RegisterEventSource(LPCSTR lpUNCServerName, LPCSTR lpSourceName);
BOOL DeregisterEventSource(HANDLE hEventLog);

// Appends one entry: the type (one of the six above), category, identifier, the caller's SID or
// null, wNumStrings insertion strings in the system code page and dwDataSize bytes of data. The
// entry is numbered and stamped with the machine time as it is written. FALSE with
// ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER (unknown type, missing strings or data, a
// string or the data over the limits), ERROR_INVALID_SID, ERROR_EVENTLOG_FILE_CORRUPT or
// ERROR_WRITE_FAULT.
BOOL ReportEvent(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID lpUserSid,
                 WORD wNumStrings, DWORD dwDataSize, LPCSTR* lpStrings, LPVOID lpRawData);
