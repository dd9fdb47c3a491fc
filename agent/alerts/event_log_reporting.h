// The event log channel of an alert (Windows NT): the agent's event source "NRVALERT" in the
// System log, registered on every report, and one entry per alert with the identifier and
// insertion strings of event_strings.h, whose texts the message file NrvEvnt.Dll holds.
#pragma once

#include "agent/alerts/alert_detail.h"
#include "platform/include/wintypes.h"

inline constexpr const char* kEventSourceName = "NRVALERT";
inline constexpr const char* kEventSourceKeyPath =
    "System\\CurrentControlSet\\Services\\EventLog\\System\\NRVALERT";
inline constexpr const char* kEventMessageFile = "%SystemRoot%\\System32\\NrvEvnt.Dll";
inline constexpr DWORD kEventCategoryCount = 1;
inline constexpr DWORD kEventTypesSupported = 7;  // error, warning and information
inline constexpr WORD kAlertEventCategory = 1;

// Writes the entry of one alert: RaiseAlert calls it, inside the dispatch, when the alert's
// channels hold the event log bit (8) and the platform is Windows NT, with the alert's type and
// the address of its detail. It checks the platform itself too, so that Windows 95/98 never
// get an event source key. True when an entry was written. Without a message it returns false
// when the source cannot be registered, when the type has no event identifier (4, 13, 17 and
// codes above 23: no entry is written for them) or when RegisterEventSource fails; a failed
// composition shows message box 7000, an allocation failure the system's text of it, and both
// return false. ReportEvent's own result is not examined.
bool ReportAlertToEventLog(DWORD type, const AlertDetail* detail);

// Creates or opens the event source key and writes, in this order and each only when absent,
// "CategoryCount" 1, "CategoryMessageFile", "TypeSupported" 7 and "EventMessageFile" (the two
// files as REG_EXPAND_SZ "%SystemRoot%\System32\NrvEvnt.Dll"). The first failure ends it: false.
bool RegisterEventLogSource();
