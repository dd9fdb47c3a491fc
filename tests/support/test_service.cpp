// TESTSVC.EXE: a service program for tests of the service control manager. Its command line (the
// service's ImagePath) chooses how it behaves:
//   (nothing)      reports running (accepting stop and shut-down) and stops on request
//   hang-start     reports start-pending once (check point 1, wait hint 3000), then nothing more
//   no-stop        reports running without accepting any control
//   exit N         once running, ends with exit code N without reporting stopped
//   error N        on a stop request, reports stopped with Win32 exit code N
//   record FILE    appends what happens to the host file FILE: "main ARGS...", "control K"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"
#include "platform/include/winsvc.h"

namespace {

struct Behaviour {
    bool hangStart = false;
    bool noStop = false;
    int exitCode = -1;
    DWORD stopError = 0;
    std::string record;
};

Behaviour g_behaviour;
SERVICE_STATUS_HANDLE g_handle = 0;
SERVICE_STATUS g_status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_START_PENDING, 0, 0, 0, 0, 0};
HANDLE g_stop = nullptr;

void Record(const std::string& line) {
    if (g_behaviour.record.empty()) return;
    std::ofstream(g_behaviour.record, std::ios::app) << line << "\n";
}

void Report(DWORD state, DWORD accepted, DWORD checkPoint, DWORD waitHint) {
    g_status.dwCurrentState = state;
    g_status.dwControlsAccepted = accepted;
    g_status.dwCheckPoint = checkPoint;
    g_status.dwWaitHint = waitHint;
    if (!SetServiceStatus(g_handle, &g_status))
        Record("SetServiceStatus failed " + std::to_string(GetLastError()));
}

void WINAPI Handler(DWORD control) {
    Record("control " + std::to_string(control));
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        Report(SERVICE_STOP_PENDING, 0, 1, 1000);
        SetEvent(g_stop);
        return;
    }
    SetServiceStatus(g_handle, &g_status);
}

void WINAPI Main(DWORD argc, LPSTR* argv) {
    std::string line = "main";
    for (DWORD i = 0; i < argc; ++i) line += std::string(" ") + argv[i];
    Record(line);
    g_handle = RegisterServiceCtrlHandler(argv[0], Handler);
    if (g_behaviour.hangStart) {
        Report(SERVICE_START_PENDING, 0, 1, 3000);
        WaitForSingleObject(CreateEvent(nullptr, TRUE, FALSE, nullptr), INFINITE);
    }
    Report(SERVICE_RUNNING, g_behaviour.noStop ? 0 : SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN,
           0, 0);
    if (g_behaviour.exitCode >= 0) std::exit(g_behaviour.exitCode);
    WaitForSingleObject(g_stop, INFINITE);
    g_status.dwWin32ExitCode = g_behaviour.stopError;
    Report(SERVICE_STOPPED, 0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "hang-start") g_behaviour.hangStart = true;
        if (a == "no-stop") g_behaviour.noStop = true;
        if (a == "exit" && hasValue) g_behaviour.exitCode = std::atoi(argv[++i]);
        if (a == "error" && hasValue)
            g_behaviour.stopError = static_cast<DWORD>(std::atoi(argv[++i]));
        if (a == "record" && hasValue) g_behaviour.record = argv[++i];
    }
    g_stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    char name[] = "TESTSVC";
    SERVICE_TABLE_ENTRY table[] = {{name, Main}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcher(table)) {
        Record("dispatcher failed " + std::to_string(GetLastError()));
        return 1;
    }
    Record("dispatcher returned");
    return 0;
}
