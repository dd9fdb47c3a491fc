// Forwarding an alert to the DMI event library (NRVDMIEV.DLL): the one argument that its
// "SendDmiEvent" receives beside the AlertType, derived from the alert's words.
#pragma once

#include <optional>

#include "platform/include/wintypes.h"

inline constexpr const char* kDmiEventLibraryName = "NRVDMIEV.DLL";
inline constexpr const char* kSendDmiEventExport = "SendDmiEvent";

// Caller-cleaned C calling convention; the result is not used.
typedef BOOL (*SendDmiEventFn)(DWORD alertType, DWORD argument);

// Added to the argument of codes 0, 1 and 6 when the sub-kind is not 2: for codes 0 and 1 an
// IDE drive (not a SCSI one), for code 6 a new SCSI status other than normal.
inline constexpr DWORD kDmiSubKindFlag = 0x10000;

// The argument of an alert, or nothing for the codes that are not forwarded (4, 13, 16, 17 and
// every code above 23).
std::optional<DWORD> DmiEventArgument(DWORD type, DWORD_PTR locator, DWORD_PTR snmpValue,
                                      DWORD subKind, DWORD extra);
