// SNMP.EXE, the machine's SNMP agent: on Windows NT the service "SNMP", on Windows 95/98 a
// program of the Windows directory that another run with -CLOSE ends. Both load the extension
// agents that Parameters\ExtensionAgents names and read Parameters\TrapConfiguration when they
// start. For tests, Parameters\StandIn makes it slow to stop ("StopDelay", milliseconds of
// machine time) or never stop ("HangOnStop" not 0).
#pragma once

#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace snmpagent {

inline constexpr const char* kParametersKey =
    "System\\CurrentControlSet\\Services\\SNMP\\Parameters";

struct StandInOptions {
    DWORD stopDelayMs = 0;
    bool hangOnStop = false;
};
StandInOptions ReadStandInOptions();

// What the agent took up when it started.
struct AgentStart {
    std::vector<std::string> extensionAgents;  // the DLLs loaded, as their paths name them
    std::vector<std::string> failedAgents;     // those that would not load
    std::vector<std::string> trapCommunities;  // TrapConfiguration's communities
    std::size_t trapDestinations = 0;
};
// Loads every extension agent (each stays loaded for the life of the agent) and reads the trap
// configuration.
AgentStart StartAgent();

int RunService();           // Windows NT
int RunProgram();           // Windows 95/98
int CloseRunningProgram();  // Windows 95/98, -CLOSE

}  // namespace snmpagent
