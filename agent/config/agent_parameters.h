// The switches an administrator sets by hand in the agent's "Parameters" key; the agent only
// reads them.
#pragma once

#include "platform/include/wintypes.h"

inline constexpr const char* kHideTaskbarIconValue = "HideTaskbarIcon";    // no tray icon
inline constexpr const char* kDisableAlertEditValue = "DisableAlertEdit";  // alert page locked
inline constexpr const char* kDisableSnmpEditValue = "DisableSnmpEdit";    // SNMP page locked

// The value `name` of the "Parameters" key, opened with KEY_READ so that ordinary users read it
// too; 0 when the key or the value is missing or cannot be read.
DWORD ReadParametersDword(LPCSTR name);
