// The SNMP agent extension library (NRVAGENT.DLL) as the agent calls it: loaded by name for each
// call and freed after it.
#pragma once

#include "platform/include/wintypes.h"

inline constexpr const char* kSnmpExtensionLibraryName = "NRVAGENT.DLL";
inline constexpr const char* kSnmpExtensionNotifyExport = "SnmpExtensionNotify";

// The alert notice: the AlertType and its SNMP value, pointer-sized because the memory
// configuration alert passes the address of its summary text. The result is not used.
typedef BOOL(WINAPI* SnmpExtensionNotifyFn)(DWORD alertType, DWORD_PTR snmpValue);
