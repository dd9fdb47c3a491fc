// CAlertApp: the agent's application object. It decides how the agent runs (NT service, plain NT
// process or hidden Windows 95/98 process), carries out the one-shot command-line actions,
// refuses a second instance, loads and checks the hardware interface library, creates the
// monitor window and starts the tray icon.
#pragma once

#include <atomic>

#include "framework/core/win_app.h"
#include "platform/include/wintypes.h"

class CAlertApp : public CWinApp {
public:
    CAlertApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The tray icon and the thread that keeps adding it (tray_icon.cpp).
    void StartTrayIcon();
    void StopTrayIcon();

    // The application object of this process.
    static CAlertApp* Current();
    // The framework's about command: the about box, modally.
    void OnAppAbout();
    // Help goes to the outside help broker first, and to the framework's help when the broker's
    // pipe is not there or the request cannot be written.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001) override;

    BOOL hideTaskbarIcon = FALSE;
    HANDLE instanceEvent = nullptr;
    HANDLE serviceThread = nullptr;
    HMODULE hardwareLibrary = nullptr;
    HANDLE trayThread = nullptr;
    HANDLE trayStopEvent = nullptr;
    std::atomic<DWORD> trayThreadId{0};  // cleared by the tray thread as it ends

    // The exit code when start-up failed (a second instance, the hardware library missing or of
    // the wrong version, the service never starting) or a switch was refused (not an
    // administrator, unknown), so that scripts can tell.
    static constexpr int kStartupFailedExitCode = 1;

private:
    // Runs every switch of the command line; FALSE when one of them ends the process.
    BOOL RunCommandLineActions();
    // The NT service start or the Windows 95/98 hiding; FALSE when start-up must end.
    BOOL StartAsPlatformWants();
    BOOL LoadHardwareLibrary();
    BOOL FailStartup();

    bool commandRefused_ = false;

    DECLARE_MESSAGE_MAP()
};

// Whether start-up starts the tray icon: on Windows 95/98 unless "HideTaskbarIcon" says not, and on
// Windows NT from version 4 on (NT 3.51 has no notification area). StartTrayIcon itself honours
// "HideTaskbarIcon" on every platform, so a hidden icon stays hidden on NT too.
bool ShouldStartTrayIcon(BOOL hideTaskbarIcon, DWORD platformId, DWORD majorVersion);

// The single-instance event and the help file the application object uses.
inline constexpr const char* kInstanceEventName = "EVENT: NRVALERT IS ALREADY RUNNING";
inline constexpr const char* kHelpFileName = "Trelv3.hlp";
