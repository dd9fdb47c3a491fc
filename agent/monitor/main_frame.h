// CMainFrame: the agent's hidden top-level window. It owns the poll timers and the state tables
// of every alert source, runs each source's probe, poller or one-shot check on its tick, raises
// the alerts, and answers the agent's registered messages and the system's notifications.
#pragma once

#include "framework/windows/frame_wnd.h"
#include "platform/include/user_timers.h"
#include "platform/include/wintypes.h"

class CWnd;
struct AlertDetail;

// The registered messages, numbered when the monitor window is made.
extern UINT g_closeMessage;              // "NRVALERT: Close"
extern UINT g_hardwareAlertMessage;      // "HARDWARE ALERT"
extern UINT g_localAlertMessage;         // "NRVALERT ALERT"
extern UINT g_changeSettingsMessage;     // "NRVALERT: Change settings" (also the tray callback)
extern UINT g_deviceInfoRequestMessage;  // "NRVHCI:  Device info requested"

inline constexpr const char* kCloseMessageName = "NRVALERT: Close";
inline constexpr const char* kHardwareAlertMessageName = "HARDWARE ALERT";
inline constexpr const char* kLocalAlertMessageName = "NRVALERT ALERT";
inline constexpr const char* kChangeSettingsMessageName = "NRVALERT: Change settings";
inline constexpr const char* kDeviceInfoRequestMessageName = "NRVHCI:  Device info requested";

// Private messages with fixed numbers.
inline constexpr UINT WM_POPUP_CLOSED = 7008;  // a window the monitor window opened has closed

// The window that owns the poll timers: the monitor window on Windows 95/98, none on NT (there
// the timers are thread timers).
extern HWND g_timerOwnerWindow;

// The alert sources, by the timer identifier each asks for.
enum PollSource : UINT {
    kSourceIde = 1,
    kSourceTemperature = 2,
    kSourceScsi = 4,
    kSourceEcc = 5,
    kSourceCover = 6,
    kSourceMonitors = 7,
    kSourceMemory = 8,
    kSourceCpus = 9,
    kSourceBatteries = 10,
    kSourcePcCards = 11,
};
inline constexpr int kSourceCount = 10;
// The order of m_firstTick and m_timer.
inline constexpr UINT kSourceOrder[kSourceCount] = {2, 1, 4, 5, 7, 8, 6, 9, 10, 11};
// Index of a source in m_firstTick and m_timer, or -1.
int SourceSlot(UINT source);

// Per SCSI controller: its bus count and a block of busCount x 128 state bytes, the state of
// bus b, target t, LUN l at byte (b x 16 + t) x 8 + l.
struct ScsiControllerStates {
    BYTE busCount;
    BYTE* states;
};

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    // Creates the window, registers the messages, arms the timers, loads the DMI event library.
    CMainFrame();
    ~CMainFrame() override;

    // The tick of one source (also the WM_TIMER handler; on Windows 95/98 the timer identifiers
    // are the source numbers).
    void OnTimer(UINT_PTR source);
    // Kills the timer and sets it again with `minutes` (0: the source's interval from the
    // settings); returns the new identifier.
    UINT_PTR RearmPollTimer(UINT_PTR timer, DWORD minutes);
    static void CALLBACK PollTimerProc(HWND hWnd, UINT message, UINT_PTR timer, DWORD time);

    // Delivers one alert to its channels. The locator of code 5 and the SNMP value of code 12
    // carry addresses, so both are pointer-sized; every bit rule reads their low 32 bits.
    void RaiseAlert(DWORD type, DWORD channels, DWORD_PTR locator, DWORD_PTR snmpValue,
                    DWORD subKind, DWORD extra);
    // Writes the alert's event log entry (NT); false when none was written.
    bool ReportAlertToEventLog(DWORD type, const AlertDetail* detail);
    // Forwards an alert to the DMI event library.
    void NotifyDmiEvent(DWORD type, DWORD_PTR locator, DWORD_PTR snmpValue, DWORD subKind,
                        DWORD extra);

    // Reset steps, run when a source's probe succeeds on its first tick.
    void ResetTemperatureState();
    void ResetIdeStates();
    BOOL ResetScsiTables();  // FALSE when the tables could not be allocated
    void ResetEccStates();
    void ResetMonitorStates();
    void ResetCpuStates();
    void ResetBatteryStates();
    void ResetPcCardStates();

    // Poll steps, run on every later tick.
    void PollTemperature();
    void PollIdeDrives();
    void PollScsiDrives();
    void PollEccMemory();
    void PollMonitors();
    void PollCpus();
    void PollBatteries();
    void PollPcCards();

    // The one-shot checks of sources 8 and 6.
    void CheckMemoryConfiguration();
    void CheckCoverRemoval();

    // Message handlers.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnEndSession(BOOL bEnding);
    void OnDestroy();
    LRESULT OnCloseMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLocalAlert(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceInfoRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnPowerBroadcast(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceChangeMessage(WPARAM wParam, LPARAM lParam);
    void OnProperties();
    void OnHelpCommand();
    // The tray icon's context menu (menu 129's pop-up) at the cursor; its commands come back as
    // WM_COMMAND 200 and 202.
    void ShowTrayMenu();
    // The guard word of a guarded kind of alert window (AlertDialogKind 1..8): the bits or lanes
    // of the items whose window is open.
    DWORD& PopupGuard(DWORD kind) { return m_popupState[(kind - 1) % 8]; }

    // The state, in this order.
    BYTE m_scsiControllerCount = 0;
    BYTE m_eccItemCount = 0;
    DWORD m_lastTemperatureStatus = 0;
    // FALSE from the temperature reset until the first reading: a normal first reading only
    // takes the place of the reset value, it does not come back to normal from anything.
    BOOL m_temperatureRead = FALSE;
    DWORD m_ideStates[8] = {};
    ScsiControllerStates* m_scsiPredictionTable = nullptr;
    ScsiControllerStates* m_scsiStatusTable = nullptr;
    WORD m_eccStates[16] = {};
    BYTE m_monitorStates[6][8] = {};  // condition (in the order examined) x monitor
    BYTE m_cpuStates[4] = {};
    BYTE m_batteryStates[4] = {};
    BYTE m_pcCardStates[4] = {};
    BOOL m_firstTick[kSourceCount] = {};
    UINT_PTR m_timer[kSourceCount] = {};
    DWORD m_popupState[8] = {};  // the guard word of each guarded window kind: PopupGuard
    HMODULE m_dmiLibrary = nullptr;
    CWnd* m_ownedPopups[8] = {};
    CWnd* m_settingsSheet = nullptr;  // the open settings sheet, or null

protected:
    DECLARE_MESSAGE_MAP()

private:
    void FreeScsiTables();
};
