// The service side of the NT start: the entry routine the application object runs on a thread of
// its own (no argument: the service control dispatcher) or for the install and remove commands,
// the service main routine, its control handler and status reports, and the service's own
// error entries in the event log.
#pragma once

#include "platform/include/winsvc.h"
#include "platform/include/wintypes.h"

inline constexpr const char* kServiceName = "NRVALERT";
inline constexpr const char* kServiceDisplayName = "Norvel Local Alerter";
inline constexpr const char* kServiceBinaryPath = "NRVAlert.exe";

// With no argument (null) this becomes the dispatcher thread's body; with "install" or
// "uninstall" (in any letter case) it runs that command and returns; any other word connects
// the dispatcher too.
void ServiceEntry(LPCSTR argument);

// A thread procedure running ServiceEntry with no argument.
DWORD WINAPI ServiceDispatcherThread(LPVOID);

void WINAPI ServiceMain(DWORD argc, LPSTR* argv);
void RunService(DWORD argc, LPSTR* argv);
void WINAPI ServiceControlHandler(DWORD control);
// Accepts no control while start-pending, stop in every other state; the check point is 0 when
// running or stopped, else the next of a counter that is never reset.
BOOL ReportServiceStatus(DWORD state, DWORD exitCode, DWORD waitHint);
// An error entry of source "NRVALERT": "NRVALERT error: N" (the last error) and `text`.
void ReportServiceError(LPCSTR text);
// "TEXT (0xCODE)" of the last error, or empty when the system has no text or it does not fit.
LPSTR GetErrorText(LPSTR buffer, DWORD size);
void InstallService();
void RemoveService();
// Posts "NRVALERT: Close" to every top-level window.
void PostCloseToAll();
