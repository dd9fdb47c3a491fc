// SNMP.EXE, the machine's SNMP agent: on Windows NT the service "SNMP", on Windows 95/98 a
// program of the Windows directory that another run with -CLOSE ends. Both load the extension
// agents that Parameters\ExtensionAgents names and read Parameters\TrapConfiguration when they
// start. For tests, Parameters\StandIn makes it slow to stop ("StopDelay", milliseconds of
// machine time) or never stop ("HangOnStop" not 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "peers/snmp/alert_push.h"
#include "peers/snmp/trap_sender.h"
#include "platform/include/wintypes.h"

namespace snmpagent {

inline constexpr const char* kParametersKey =
    "System\\CurrentControlSet\\Services\\SNMP\\Parameters";

struct StandInOptions {
    DWORD stopDelayMs = 0;
    bool hangOnStop = false;
    bool silentNameServer = false;  // no host name is ever answered, as a name server down
};
StandInOptions ReadStandInOptions();

// What the agent took up when it started.
struct AgentStart {
    std::vector<std::string> extensionAgents;  // the DLLs loaded, as their paths name them
    std::vector<std::string> failedAgents;     // those that would not load
    std::vector<std::string> trapCommunities;  // TrapConfiguration's communities
    std::size_t trapDestinations = 0;
    std::vector<HMODULE> agentModules;         // the extension agents loaded
    std::vector<TrapDestination> trapTargets;  // every destination under its community
};
// Loads every extension agent (each stays loaded for the life of the agent) and reads the trap
// configuration.
AgentStart StartAgent();

// Where and how traps go: the port of "snmp-trap" in the machine's services file
// (%SystemRoot%\System32\drivers\etc\services, 162 without one) and Parameters\TrapVersion
// ("v1", the default, "v2c" or "inform"); with Parameters\AlertmanagerURLs ("URL,URL,...",
// `nrvmachine init --alertmanager`), every alert also goes to those Alertmanagers.
struct TrapSettings {
    std::uint16_t port = 162;
    TrapVersion version = TrapVersion::V1;
    std::shared_ptr<AlertPusher> pusher;  // none without Alertmanagers
};
TrapSettings ReadTrapSettings();

// Takes up the trap events of the extension agents that offer traps and forwards every trap
// they hand over to every destination, on threads of its own, so that neither the agent's
// service loop nor a slow destination waits on another. Stop() ends them.
class TrapForwarder {
public:
    TrapForwarder(const AgentStart& start, TrapSettings settings);
    ~TrapForwarder();
    TrapForwarder(const TrapForwarder&) = delete;
    TrapForwarder& operator=(const TrapForwarder&) = delete;
    void Stop();

    struct Extension;

private:
    std::vector<TrapDestination> destinations_;
    std::vector<Extension*> extensions_;
};

int RunService();           // Windows NT
int RunProgram();           // Windows 95/98
int CloseRunningProgram();  // Windows 95/98, -CLOSE

}  // namespace snmpagent
