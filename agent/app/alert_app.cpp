#include "agent/app/alert_app.h"

#include <string>

#include "agent/app/about_dialog.h"
#include "agent/app/app_message_box.h"
#include "agent/app/command_line.h"
#include "agent/app/help_broker.h"
#include "agent/app/process_values.h"
#include "agent/app/service_entry.h"
#include "agent/app/standard_error_note.h"
#include "agent/config/agent_parameters.h"
#include "agent/config/alert_settings.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/main_frame.h"
#include "agent/res/string_ids.h"
#include "agent/res/string_table.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/include/sync_objects.h"
#include "platform/include/threads.h"
#include "platform/include/user_messages.h"

namespace {

typedef DWORD(WINAPI* RegisterServiceProcessFn)(DWORD processId, DWORD type);
typedef BOOL(WINAPI* ImmDisableImeFn)(DWORD threadId);

constexpr DWORD kServiceWaitSeconds = 119;
constexpr DWORD kServiceStopReportMs = 3000;
constexpr LPARAM kTrayDoubleClick = 0x203;

bool ReadOsVersion() {
    g_osVersion = {};
    g_osVersion.dwOSVersionInfoSize = sizeof g_osVersion;
    return GetVersionEx(&g_osVersion) != FALSE;
}

// Why an administrator's switch did nothing: on NT the check passes only while someone entitled
// holds "IsAdminMutex", which the machine's boot makes for an administrator.
void NoteNotAdministrator(const char* which) {
    NoteOnStandardError(std::string(which) +
                        " needs an administrator; nothing done (the administrator check finds no "
                        "\"IsAdminMutex\": is the user an administrator and the machine booted?)");
}

void Broadcast(const char* messageName, LPARAM lParam) {
    UINT message = RegisterWindowMessage(messageName);
    PostMessage(HWND_BROADCAST, message, 0, lParam);
}

}  // namespace

bool ShouldStartTrayIcon(BOOL hideTaskbarIcon, DWORD platformId, DWORD majorVersion) {
    return (!hideTaskbarIcon && platformId == 1) || (platformId == 2 && majorVersion > 3);
}

CAlertApp::CAlertApp() : CWinApp(nullptr) {
    // The application's title (string 57344) captions its message boxes.
    AfxSetStringTable(&LoadAppString);
    ReadOsVersion();
    m_helpFilePath = kHelpFileName;
    hideTaskbarIcon = ReadParametersDword(kHideTaskbarIconValue) != 0 ? TRUE : FALSE;
}

CAlertApp* CAlertApp::Current() {
    return static_cast<CAlertApp*>(AfxGetApp());
}

BOOL CAlertApp::InitInstance() {
    if (!ReadOsVersion()) return FALSE;
    m_nCmdShow = SW_HIDE;
    instanceEvent = nullptr;
    serviceThread = nullptr;
    SessionEnding = FALSE;
    ServiceStartState = 2;
    g_startupFailed = false;
    g_mainWindowHandle = nullptr;

    if (!RunCommandLineActions()) {
        ServiceStartState = 0;
        return FALSE;
    }
    Enable3dControls();
    SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
    if (!StartAsPlatformWants()) {
        g_startupFailed = true;
        return FALSE;  // ServiceStartState stays 2 when the service never started
    }

    instanceEvent = CreateEvent(nullptr, FALSE, FALSE, kInstanceEventName);
    if (instanceEvent == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (instanceEvent) CloseHandle(instanceEvent);
        instanceEvent = nullptr;
        ShowAppMessage(IDS_ALREADY_RUNNING);
        return FailStartup();
    }

    if (!LoadHardwareLibrary()) return FailStartup();

    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    g_mainWindowHandle = frame->GetSafeHwnd();
    g_monitorWindow = frame;

    if (ShouldStartTrayIcon(hideTaskbarIcon, g_osVersion.dwPlatformId, g_osVersion.dwMajorVersion))
        StartTrayIcon();
    ServiceStartState = 0;
    return TRUE;
}

BOOL CAlertApp::FailStartup() {
    g_startupFailed = true;
    ServiceStartState = 0;
    return FALSE;
}

BOOL CAlertApp::RunCommandLineActions() {
    const bool administrator = CHardwareProbe().IsAdministrator() != FALSE;
    const bool nt = g_osVersion.dwPlatformId != 1;
    BOOL goOn = TRUE;
    for (CommandSwitch action : ScanCommandSwitches(m_lpCmdLine)) {
        goOn = FALSE;
        switch (action) {
            case CommandSwitch::Close:
                if (administrator) {
                    Broadcast(kCloseMessageName, 0);
                } else {
                    NoteNotAdministrator("/C");
                    commandRefused_ = true;
                }
                break;
            case CommandSwitch::Install:
                if (!administrator) {
                    NoteNotAdministrator("/I");
                    commandRefused_ = true;
                    break;
                }
                if (nt) ServiceEntry("install");
                // Creates the settings key; the defaults and snapshots need the hardware
                // library, which is not loaded yet, and are written at the first normal start.
                CAlertSettings().Open();
                break;
            case CommandSwitch::Settings:
                Broadcast(kChangeSettingsMessageName, kTrayDoubleClick);
                break;
            case CommandSwitch::Uninstall:
                if (!administrator) {
                    NoteNotAdministrator("/U");
                    commandRefused_ = true;
                    break;
                }
                if (nt) ServiceEntry("uninstall");
                CAlertSettings::DeleteSettings();
                break;
        }
    }
    // A switch that selects nothing is said at once; alone, it ends the process rather than
    // start the agent (or wait two minutes for a service start that never comes).
    const auto unknown = ScanUnknownSwitches(m_lpCmdLine);
    for (const std::string& text : unknown)
        NoteOnStandardError("unknown switch " + text +
                            " (the switches are /C, /I, /L, /U and /EXE); nothing done for it");
    if (goOn && !unknown.empty()) {
        commandRefused_ = true;
        return FALSE;
    }
    return goOn;
}

BOOL CAlertApp::StartAsPlatformWants() {
    if (g_osVersion.dwPlatformId == 1) {
        if (HMODULE kernel = LoadLibrary("KERNEL32.DLL")) {
            auto registerProcess = reinterpret_cast<RegisterServiceProcessFn>(
                GetProcAddress(kernel, "RegisterServiceProcess"));
            if (registerProcess) registerProcess(0, 1);
            FreeLibrary(kernel);
        } else {
            ShowAppMessage(IDS_KERNEL32_LOAD_FAILED);
        }
        return TRUE;
    }
    if (!AsksForPlainProcess(m_lpCmdLine)) {
        serviceThread = CreateThread(nullptr, 0, ServiceDispatcherThread, nullptr, 0, nullptr);
        bool started = ServiceStartState == 1;
        for (DWORD second = 0; !started && second < kServiceWaitSeconds; ++second) {
            Sleep(1000);
            started = ServiceStartState == 1;
        }
        if (!started) {
            NoteOnStandardError(std::string("not started: the service NRVALERT did not start "
                                            "within ") +
                                std::to_string(kServiceWaitSeconds) +
                                " seconds (to run the agent as a plain process, start it with "
                                "/EXE)");
            return FALSE;  // ServiceStartState stays 2
        }
    }
    if (g_osVersion.dwMajorVersion == 4) {
        if (HMODULE imm = GetModuleHandle("imm32.dll")) {
            auto disableIme =
                reinterpret_cast<ImmDisableImeFn>(GetProcAddress(imm, "ImmDisableIme"));
            if (disableIme) disableIme(0);
        }
    }
    return TRUE;
}

BOOL CAlertApp::LoadHardwareLibrary() {
    hardwareLibrary = LoadLibrary(kNhciLibraryName);
    if (!hardwareLibrary) ShowAppMessage(IDS_HCI_LOAD_FAILED);
    auto getVersion = hardwareLibrary ? reinterpret_cast<NhciGetVersionFn>(
                                            GetProcAddress(hardwareLibrary, kNhciGetVersionExport))
                                      : nullptr;
    auto request =
        hardwareLibrary
            ? reinterpret_cast<NhciRequestFn>(GetProcAddress(hardwareLibrary, kNhciRequestExport))
            : nullptr;
    if (!getVersion || !request) {
        if (hardwareLibrary)
            NoteOnStandardError(std::string("not started: ") + kNhciLibraryName + " lacks " +
                                kNhciGetVersionExport + " or " + kNhciRequestExport);
        return FALSE;
    }
    DWORD version = 0;
    if (getVersion(&version) != 0 || version != kNhciRequiredVersion) {
        ShowAppMessage(IDS_HCI_LOAD_FAILED);
        return FALSE;
    }
    SetHardwareInterface(getVersion, request);
    return TRUE;
}

int CAlertApp::ExitInstance() {
    if (SessionEnding) {
        // Windows is ending: everything stays in place.
        SessionEnding = FALSE;
        return 5;
    }
    StopTrayIcon();
    if (instanceEvent) {
        SetEvent(instanceEvent);
        Sleep(0);
        CloseHandle(instanceEvent);
        instanceEvent = nullptr;
    }
    if (serviceThread) {
        // The service main routine reports stopped once the event is set; the process waits a
        // little for that, so the control manager sees a stop and not a service that vanished.
        WaitForSingleObject(serviceThread, kServiceStopReportMs);
        CloseHandle(serviceThread);
        serviceThread = nullptr;
    }
    if (hardwareLibrary) {
        SetHardwareInterface(nullptr, nullptr);
        FreeLibrary(hardwareLibrary);
        hardwareLibrary = nullptr;
    }
    int exitCode = CWinApp::ExitInstance();
    return g_startupFailed || commandRefused_ ? kStartupFailedExitCode : exitCode;
}

BEGIN_MESSAGE_MAP(CAlertApp, CWinApp)
ON_COMMAND(kAppAboutCommand, OnAppAbout)
END_MESSAGE_MAP()

void CAlertApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    if (!SendToHelpBroker(static_cast<DWORD>(dwData), nCmd, m_helpFilePath))
        CWinApp::WinHelp(dwData, nCmd);
}

void CAlertApp::OnAppAbout() {
    CAboutAlertDlg about;
    about.DoModal();
}
