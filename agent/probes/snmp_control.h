// The SNMP agent of the machine as the settings console sees it: whether it runs, whether the
// maker's extension is installed, and its restart after the trap destinations changed.
#pragma once

#include "platform/include/wintypes.h"

inline constexpr const char* kSnmpExtensionAgentsKey =
    "System\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents";

bool IsSnmpActive();
bool HasQltExtension();
// Windows 95/98: "SNMP.EXE -CLOSE", then SNMP.EXE again. The -CLOSE run is waited for at most
// kServiceWaitSeconds; one that has not ended by then is ended, and the agent is not started
// again (it may still run). Returns 0.
int RestartSnmpProcess();
// Windows NT: the service "SNMP" stopped, then started. 0, or 5 when the control manager does
// not open.
int RestartSnmpService();
