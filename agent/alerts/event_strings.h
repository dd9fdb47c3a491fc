// The event log entry of an alert: its event identifier and its insertion strings, composed
// from the alert's detail and fresh device records.
#pragma once

#include "agent/alerts/alert_detail.h"
#include "platform/include/wintypes.h"

// Identifiers: 0x800203E8 + n (severity warning, facility 2); the viewer shows 1000 + n.
inline constexpr DWORD kEventTemperatureNormal = 0x800203E8;      // type 2
inline constexpr DWORD kEventTemperatureCritical = 0x800203E9;    // type 3
inline constexpr DWORD kEventDriveNormal = 0x800203EA;            // type 0
inline constexpr DWORD kEventDriveFailurePredicted = 0x800203EB;  // type 1
inline constexpr DWORD kEventScsiStatusChanged = 0x800203EC;      // type 6
inline constexpr DWORD kEventEccNormal = 0x800203ED;              // type 7
inline constexpr DWORD kEventEccExcessiveErrors = 0x800203EE;     // type 8
inline constexpr DWORD kEventMonitorNormal = 0x800203EF;          // type 9
inline constexpr DWORD kEventMonitorFault = 0x800203F0;           // types 10, 11
inline constexpr DWORD kEventMemoryChanged = 0x800203F1;          // type 12
inline constexpr DWORD kEventCoverRemoved = 0x800203F2;           // type 5
inline constexpr DWORD kEventCpuNormal = 0x800203F3;              // type 14
inline constexpr DWORD kEventCpuErrors = 0x800203F4;              // type 15
inline constexpr DWORD kEventUltraAtaErrors = 0x800203F5;         // type 16
inline constexpr DWORD kEventBatteryDegraded = 0x800203F6;        // type 18
inline constexpr DWORD kEventBatteryFailure = 0x800203F7;         // types 19, 20
inline constexpr DWORD kEventPcCardSafe = 0x800203F8;             // type 21
inline constexpr DWORD kEventPcCardWarning = 0x800203F9;          // type 22
inline constexpr DWORD kEventPcCardCritical = 0x800203FA;         // type 23
// After the others, so that none of theirs moves: a battery failure in the log is cleared there.
inline constexpr DWORD kEventBatteryNormal = 0x800203FB;  // type 17

// Sets *eventId for every type that has an identifier (types 4, 13 and codes above 23 have
// none: *eventId is left alone and no strings are made) and stores in *strings an array of
// separately allocated zero-terminated strings in the system code page (null when there are
// none), which the caller frees with FreeEventStrings. Returns the count, or -1 when the
// composition fails: no detail for a type that reads it, or a PC Card whose query answers
// neither 0 nor 10. An allocation that fails frees what was allocated and throws std::bad_alloc.
SHORT ComposeEventStrings(DWORD type, const AlertDetail* detail, LPSTR** strings, DWORD* eventId);

// Frees each string, then the array; does nothing when the count is 0.
void FreeEventStrings(LPSTR* strings, SHORT count);
