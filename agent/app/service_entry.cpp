#include "agent/app/service_entry.h"

#include <cstdio>
#include <mutex>

#include "agent/app/alert_app.h"
#include "agent/app/process_values.h"
#include "agent/monitor/main_frame.h"
#include "agent/probes/no_case.h"
#include "agent/probes/process_lookup.h"
#include "platform/include/event_log.h"
#include "platform/include/format_message.h"
#include "platform/include/handles.h"
#include "platform/include/local_memory.h"
#include "platform/include/machine_time.h"
#include "platform/include/sync_objects.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"

namespace {

// The status the service last reported, written by the dispatcher thread (the control handler)
// and the service main routine's thread: each change and its SetServiceStatus under the lock,
// so neither reports a status half made by the other.
std::mutex g_statusLock;
SERVICE_STATUS g_serviceStatus = {};
SERVICE_STATUS_HANDLE g_statusHandle = 0;
DWORD g_checkPoint = 1;
char g_errorText[256];

void CloseBoth(SC_HANDLE service, SC_HANDLE manager) {
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

bool AsksToShowWindow(DWORD argc, LPSTR* argv) {
    if (argc <= 1 || !argv[1]) return false;
    const char* p = argv[1];
    return (p[0] == '-' || p[0] == '/') && (p[1] == 'D' || p[1] == 'd');
}

}  // namespace

void ServiceEntry(LPCSTR argument) {
    if (argument && EqualNoCase(argument, "install")) {
        InstallService();
        return;
    }
    if (argument && EqualNoCase(argument, "uninstall")) {
        RemoveService();
        return;
    }
    char name[] = "NRVALERT";
    SERVICE_TABLE_ENTRY table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcher(table))
        ReportServiceError("StartServiceCtrlDispatcher failed.");
}

DWORD WINAPI ServiceDispatcherThread(LPVOID) {
    ServiceEntry(nullptr);
    return 0;
}

void WINAPI ServiceMain(DWORD argc, LPSTR* argv) {
    const SERVICE_STATUS_HANDLE handle =
        RegisterServiceCtrlHandler(kServiceName, ServiceControlHandler);
    if (!handle) return;
    {
        std::lock_guard lock(g_statusLock);
        g_statusHandle = handle;
        g_serviceStatus.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        g_serviceStatus.dwServiceSpecificExitCode = 0;
    }
    ReportServiceStatus(SERVICE_START_PENDING, 0, 3000);
    RunService(argc, argv);
    if (g_startupFailed) {
        // The application did not start (another agent runs, the hardware library failed):
        // the service never ran, and the manager is told why rather than seeing it vanish.
        {
            std::lock_guard lock(g_statusLock);
            g_serviceStatus.dwServiceSpecificExitCode = CAlertApp::kStartupFailedExitCode;
        }
        ReportServiceStatus(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR, 0);
        return;
    }
    ReportServiceStatus(SERVICE_STOPPED, 0, 0);
}

void RunService(DWORD argc, LPSTR* argv) {
    ServiceStartState = 1;
    do {
        ReportServiceStatus(SERVICE_START_PENDING, 0, 3000);
        Sleep(1000);
    } while (ServiceStartState != 0);
    if (g_startupFailed) return;
    ReportServiceStatus(SERVICE_START_PENDING, 0, 6000);
    Sleep(1000);
    HANDLE instance = OpenEvent(SYNCHRONIZE, FALSE, kInstanceEventName);
    if (!instance) return;
    ReportServiceStatus(SERVICE_RUNNING, 0, 0);
    if (g_mainWindowHandle && AsksToShowWindow(argc, argv)) {
        ShowWindow(g_mainWindowHandle, SW_SHOWNORMAL);
        UpdateWindow(g_mainWindowHandle);
    }
    // The application sets the event when it exits: this process's own end, not another's.
    WaitForSingleObject(instance, INFINITE);
    CloseHandle(instance);
}

void WINAPI ServiceControlHandler(DWORD control) {
    DWORD state = 0;
    {
        std::lock_guard lock(g_statusLock);
        if (control == SERVICE_CONTROL_STOP) g_serviceStatus.dwCurrentState = SERVICE_STOP_PENDING;
        state = g_serviceStatus.dwCurrentState;
    }
    if (control == SERVICE_CONTROL_STOP) PostCloseToAll();
    ReportServiceStatus(state, 0, 0);
}

BOOL ReportServiceStatus(DWORD state, DWORD exitCode, DWORD waitHint) {
    std::lock_guard lock(g_statusLock);
    g_serviceStatus.dwControlsAccepted = state == SERVICE_START_PENDING ? 0 : SERVICE_ACCEPT_STOP;
    g_serviceStatus.dwCurrentState = state;
    g_serviceStatus.dwWin32ExitCode = exitCode;
    g_serviceStatus.dwWaitHint = waitHint;
    g_serviceStatus.dwCheckPoint =
        state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : g_checkPoint++;
    BOOL reported = SetServiceStatus(g_statusHandle, &g_serviceStatus);
    if (!reported) ReportServiceError("SetServiceStatus");
    return reported;
}

void ReportServiceError(LPCSTR text) {
    const DWORD error = GetLastError();
    HANDLE source = RegisterEventSource(nullptr, kServiceName);
    char message[128];
    std::snprintf(message, sizeof message, "%s error: %d", kServiceName, static_cast<int>(error));
    if (!source) return;
    LPCSTR strings[] = {message, text};
    ReportEvent(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 2, 0, strings, nullptr);
    DeregisterEventSource(source);
}

LPSTR GetErrorText(LPSTR buffer, DWORD size) {
    const DWORD error = GetLastError();
    LPSTR text = nullptr;
    DWORD length = FormatMessage(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY,
        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), reinterpret_cast<LPSTR>(&text),
        0, nullptr);
    if (length == 0 || size < length + 14) {
        buffer[0] = '\0';
    } else {
        text[length >= 2 ? length - 2 : 0] = '\0';  // its line break
        std::snprintf(buffer, size, "%s (0x%x)", text, static_cast<unsigned>(error));
    }
    if (text) LocalFree(text);
    return buffer;
}

void InstallService() {
    SC_HANDLE manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) {
        std::printf("OpenSCManager failed - %s\n", GetErrorText(g_errorText, sizeof g_errorText));
        return;
    }
    SC_HANDLE service = CreateService(
        manager, kServiceName, kServiceDisplayName, SERVICE_ALL_ACCESS,
        SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, SERVICE_AUTO_START,
        SERVICE_ERROR_NORMAL, kServiceBinaryPath, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service)
        std::printf("%s installed.\n", kServiceDisplayName);
    else
        std::printf("CreateService failed - %s\n", GetErrorText(g_errorText, sizeof g_errorText));
    CloseBoth(service, manager);
}

void RemoveService() {
    SC_HANDLE manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) {
        std::printf("OpenSCManager failed - %s\n", GetErrorText(g_errorText, sizeof g_errorText));
        return;
    }
    SC_HANDLE service = OpenService(manager, kServiceName, SERVICE_ALL_ACCESS);
    SERVICE_STATUS status = {};
    if (!service) {
        std::printf("OpenService failed - %s\n", GetErrorText(g_errorText, sizeof g_errorText));
        CloseBoth(nullptr, manager);
        return;
    }
    if (ControlService(service, SERVICE_CONTROL_STOP, &status)) {
        std::printf("Stopping %s.", kServiceDisplayName);
        // Bounded: a service that never stops does not keep the command waiting for ever.
        for (DWORD second = 0; second < kServiceWaitSeconds; ++second) {
            Sleep(1000);
            if (!QueryServiceStatus(service, &status) ||
                status.dwCurrentState != SERVICE_STOP_PENDING)
                break;
            std::printf(".");
        }
        if (status.dwCurrentState == SERVICE_STOPPED)
            std::printf("\n%s stopped.\n", kServiceDisplayName);
        else
            std::printf("\n%s failed to stop.\n", kServiceDisplayName);
    }
    if (DeleteService(service))
        std::printf("%s removed.\n", kServiceDisplayName);
    else
        std::printf("DeleteService failed - %s\n", GetErrorText(g_errorText, sizeof g_errorText));
    CloseBoth(service, manager);
}

void PostCloseToAll() {
    PostMessage(HWND_BROADCAST, RegisterWindowMessage(kCloseMessageName), 0, 0);
}
