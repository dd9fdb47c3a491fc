// The Windows NT side: the service "SNMP", which accepts stop and shut-down and, when it has
// started, writes the system log entry 1001 naming what it took up.
#include <string>

#include "peers/snmp/snmp_agent.h"
#include "platform/include/event_log.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/sync_objects.h"
#include "platform/include/winsvc.h"

namespace snmpagent {
namespace {

constexpr DWORD kEventStarted = 0x400003E9;  // 1001

SERVICE_STATUS_HANDLE g_handle = 0;
SERVICE_STATUS g_status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED, 0, 0, 0, 0, 0};
HANDLE g_stopRequested = nullptr;
DWORD g_checkPoint = 1;

void Report(DWORD state, DWORD waitHint) {
    g_status.dwCurrentState = state;
    g_status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    g_status.dwCheckPoint =
        state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : g_checkPoint++;
    g_status.dwWaitHint = waitHint;
    SetServiceStatus(g_handle, &g_status);
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
    return out.empty() ? "-" : out;
}

void LogStart(const AgentStart& start) {
    HANDLE log = RegisterEventSource(nullptr, "SNMP");
    if (!log) return;
    std::string agents = Joined(start.extensionAgents);
    std::string failed = Joined(start.failedAgents);
    std::string traps = std::to_string(start.trapDestinations);
    LPCSTR strings[] = {agents.c_str(), failed.c_str(), traps.c_str()};
    ReportEvent(log, EVENTLOG_INFORMATION_TYPE, 0, kEventStarted, nullptr, 3, 0, strings, nullptr);
    DeregisterEventSource(log);
}

void WINAPI Handler(DWORD control) {
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        Report(SERVICE_STOP_PENDING, ReadStandInOptions().stopDelayMs + 1000);
        SetEvent(g_stopRequested);
        return;
    }
    SetServiceStatus(g_handle, &g_status);
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
    g_handle = RegisterServiceCtrlHandler("SNMP", Handler);
    if (!g_handle) return;
    Report(SERVICE_START_PENDING, 3000);
    const AgentStart start = StartAgent();
    LogStart(start);
    TrapForwarder traps(start, ReadTrapSettings());
    Report(SERVICE_RUNNING, 0);
    WaitForSingleObject(g_stopRequested, INFINITE);
    traps.Stop();
    const StandInOptions options = ReadStandInOptions();
    if (options.hangOnStop) {
        // Stuck in stop-pending for good, as a hung agent is; the shut-down ends the process.
        WaitForSingleObject(CreateEvent(nullptr, TRUE, FALSE, nullptr), INFINITE);
    }
    for (DWORD waited = 0; waited < options.stopDelayMs; waited += 1000) {
        Sleep(1000);
        Report(SERVICE_STOP_PENDING, options.stopDelayMs - waited + 1000);
    }
    Report(SERVICE_STOPPED, 0);
}

}  // namespace

int RunService() {
    g_stopRequested = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    char name[] = "SNMP";
    SERVICE_TABLE_ENTRY table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcher(table) ? 0 : 1;
}

}  // namespace snmpagent
