// The Windows 95/98 side: one running SNMP.EXE holds the mutex "SNMP Agent Running" and waits
// for the event "SNMP Agent Close Request"; SNMP.EXE -CLOSE sets the event and waits, at most a
// minute, for the running one to end.
#include "peers/snmp/snmp_agent.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/sync_objects.h"

namespace snmpagent {
namespace {

constexpr const char* kRunningMutex = "SNMP Agent Running";
constexpr const char* kCloseEvent = "SNMP Agent Close Request";
constexpr DWORD kClosePatienceMs = 60000;

}  // namespace

int RunProgram() {
    HANDLE running = CreateMutex(nullptr, TRUE, kRunningMutex);
    if (!running) return 1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;  // one agent runs already
    HANDLE close = CreateEvent(nullptr, TRUE, FALSE, kCloseEvent);
    if (!close) return 1;
    ResetEvent(close);  // a -CLOSE of an earlier agent may still hold it set
    const AgentStart start = StartAgent();
    TrapForwarder traps(start, ReadTrapSettings());
    for (;;) {
        WaitForSingleObject(close, INFINITE);
        const StandInOptions options = ReadStandInOptions();
        if (!options.hangOnStop) {
            Sleep(options.stopDelayMs);
            break;
        }
        // A hung agent takes no notice; it waits for the next request, which it ignores too.
        ResetEvent(close);
    }
    traps.Stop();
    ReleaseMutex(running);
    CloseHandle(running);
    CloseHandle(close);
    return 0;
}

int CloseRunningProgram() {
    HANDLE close = OpenEvent(EVENT_MODIFY_STATE, FALSE, kCloseEvent);
    if (!close) return 0;  // no agent runs
    HANDLE running = OpenMutex(SYNCHRONIZE, FALSE, kRunningMutex);
    SetEvent(close);
    DWORD waited = running ? WaitForSingleObject(running, kClosePatienceMs) : WAIT_OBJECT_0;
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        if (running) ReleaseMutex(running);
    }
    if (running) CloseHandle(running);
    CloseHandle(close);
    return waited == WAIT_TIMEOUT ? 1 : 0;
}

}  // namespace snmpagent
