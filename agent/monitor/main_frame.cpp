#include "agent/monitor/main_frame.h"

#include <cstdio>

#include "agent/alertui/local_alert_dialog.h"
#include "agent/app/alert_app.h"
#include "agent/app/process_values.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/poll_intervals.h"
#include "agent/probes/process_lookup.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/include/processes.h"
#include "platform/include/sync_objects.h"
#include "platform/include/user_messages.h"

UINT g_closeMessage = 0;
UINT g_hardwareAlertMessage = 0;
UINT g_localAlertMessage = 0;
UINT g_changeSettingsMessage = 0;
UINT g_deviceInfoRequestMessage = 0;
HWND g_timerOwnerWindow = nullptr;

namespace {

constexpr UINT kMenuResource = 128;
constexpr UINT kCommandProperties = 200;
constexpr UINT kCommandHelp = 202;

// The first period of each timer, in the order the timers are set.
struct FirstPeriod {
    UINT source;
    UINT milliseconds;
};
constexpr FirstPeriod kFirstPeriods[] = {{2, 60000},  {1, 180000},  {4, 180000},
                                         {7, 180000}, {8, 180000},  {6, 180000},
                                         {9, 180000}, {10, 120000}, {11, 60000}};

// The sources whose first ticks must have passed before "Device info requested" is served.
constexpr UINT kDeviceInfoGate[] = {2, 1, 4, 7, 9, 11};

// Starts a program of the SNMP agent the way the resume handler does; true when it started.
bool StartSnmpProgram(const char* commandLine, PROCESS_INFORMATION& pi) {
    STARTUPINFO si = {};
    si.cb = sizeof si;
    char line[64];
    std::snprintf(line, sizeof line, "%s", commandLine);
    return CreateProcess(nullptr, line, nullptr, nullptr, FALSE,
                         CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE,
                         nullptr, nullptr, &si, &pi) != FALSE;
}

void CloseProcessHandles(PROCESS_INFORMATION& pi) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// What a tick of each source runs, in the order of kSourceOrder: on the first tick the probe
// (whether the hardware is there) and the reset of the source's state table, on every tick the
// poll. A one-shot check (cover, memory) has neither probe nor reset: it runs once, on its first
// tick. The ECC source has no timer of its own: it is polled when another program asks.
struct SourceSteps {
    UINT source;
    BOOL (CHardwareProbe::*probe)();
    bool (*reset)(CMainFrame& frame);  // false: the table could not be made, try again next tick
    void (CMainFrame::*poll)();
};

template <void (CMainFrame::*Reset)()>
bool AlwaysReset(CMainFrame& frame) {
    (frame.*Reset)();
    return true;
}

constexpr SourceSteps kSourceSteps[kSourceCount] = {
    {kSourceTemperature, &CHardwareProbe::HasTemperatureSensor,
     AlwaysReset<&CMainFrame::ResetTemperatureState>, &CMainFrame::PollTemperature},
    {kSourceIde, &CHardwareProbe::HasIdeDrives, AlwaysReset<&CMainFrame::ResetIdeStates>,
     &CMainFrame::PollIdeDrives},
    {kSourceScsi, &CHardwareProbe::HasScsiDrives,
     [](CMainFrame& frame) { return frame.ResetScsiTables() != FALSE; },
     &CMainFrame::PollScsiDrives},
    {kSourceEcc, &CHardwareProbe::HasEccMemory, AlwaysReset<&CMainFrame::ResetEccStates>,
     &CMainFrame::PollEccMemory},
    {kSourceMonitors, &CHardwareProbe::HasMonitors, AlwaysReset<&CMainFrame::ResetMonitorStates>,
     &CMainFrame::PollMonitors},
    {kSourceMemory, nullptr, nullptr, &CMainFrame::CheckMemoryConfiguration},
    {kSourceCover, nullptr, nullptr, &CMainFrame::CheckCoverRemoval},
    {kSourceCpus, &CHardwareProbe::HasCpuStatus, AlwaysReset<&CMainFrame::ResetCpuStates>,
     &CMainFrame::PollCpus},
    {kSourceBatteries, &CHardwareProbe::HasBatteries, AlwaysReset<&CMainFrame::ResetBatteryStates>,
     &CMainFrame::PollBatteries},
    {kSourcePcCards, &CHardwareProbe::HasPcCardSlots, AlwaysReset<&CMainFrame::ResetPcCardStates>,
     &CMainFrame::PollPcCards},
};

constexpr bool StepsFollowSourceOrder() {
    for (int slot = 0; slot < kSourceCount; ++slot)
        if (kSourceSteps[slot].source != kSourceOrder[slot]) return false;
    return true;
}
static_assert(StepsFollowSourceOrder(), "kSourceSteps lists the sources in kSourceOrder");

}  // namespace

int SourceSlot(UINT source) {
    for (int slot = 0; slot < kSourceCount; ++slot)
        if (kSourceOrder[slot] == source) return slot;
    return -1;
}

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_ENDSESSION()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_closeMessage, OnCloseMessage)
ON_REGISTERED_MESSAGE(g_localAlertMessage, OnLocalAlert)
ON_REGISTERED_MESSAGE(g_changeSettingsMessage, OnTrayNotify)
ON_REGISTERED_MESSAGE(g_deviceInfoRequestMessage, OnDeviceInfoRequest)
ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
ON_MESSAGE(WM_USERCHANGED, OnUserChanged)
ON_COMMAND(kCommandProperties, OnProperties)
ON_COMMAND(kCommandHelp, OnHelpCommand)
ON_MESSAGE(WM_POPUP_CLOSED, OnPopupClosed)
ON_MESSAGE(WM_DEVICECHANGE, OnDeviceChangeMessage)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() {
    Create(nullptr, "NRVAlert", WS_OVERLAPPEDWINDOW, rectDefault, nullptr,
           MAKEINTRESOURCE(kMenuResource), 0);
    m_scsiControllerCount = 0;
    m_scsiPredictionTable = nullptr;
    m_scsiStatusTable = nullptr;

    g_closeMessage = RegisterWindowMessage(kCloseMessageName);
    g_hardwareAlertMessage = RegisterWindowMessage(kHardwareAlertMessageName);
    g_localAlertMessage = RegisterWindowMessage(kLocalAlertMessageName);
    g_changeSettingsMessage = RegisterWindowMessage(kChangeSettingsMessageName);
    g_deviceInfoRequestMessage = RegisterWindowMessage(kDeviceInfoRequestMessageName);

    for (int slot = 0; slot < kSourceCount; ++slot) {
        m_firstTick[slot] = TRUE;
        m_timer[slot] = 0;
    }
    g_timerOwnerWindow = IsWindows9x() ? m_hWnd : nullptr;
    for (const auto& first : kFirstPeriods)
        m_timer[SourceSlot(first.source)] =
            ::SetTimer(g_timerOwnerWindow, first.source, first.milliseconds, PollTimerProc);

    for (auto& word : m_popupState) word = 0;
    m_settingsSheet = nullptr;
    for (auto& popup : m_ownedPopups) popup = nullptr;
    m_dmiLibrary = LoadLibrary("NRVDMIEV.DLL");
}

CMainFrame::~CMainFrame() {
    FreeScsiTables();
    // The alert windows still open go with the agent; each deletes itself with its window.
    CLocalAlertDlg::DestroyOpenModeless();
    for (auto& popup : m_ownedPopups) popup = nullptr;
    // The sheet deletes itself once its window is gone.
    if (m_settingsSheet) {
        m_settingsSheet->DestroyWindow();
        m_settingsSheet = nullptr;
    }
    if (m_dmiLibrary) FreeLibrary(m_dmiLibrary);
    if (g_monitorWindow == this) g_monitorWindow = nullptr;
}

void CMainFrame::FreeScsiTables() {
    for (ScsiControllerStates* table : {m_scsiPredictionTable, m_scsiStatusTable}) {
        if (!table) continue;
        for (BYTE c = 0; c < m_scsiControllerCount; ++c) delete[] table[c].states;
        delete[] table;
    }
    m_scsiPredictionTable = nullptr;
    m_scsiStatusTable = nullptr;
}

void CALLBACK CMainFrame::PollTimerProc(HWND, UINT, UINT_PTR timer, DWORD) {
    CMainFrame* frame = g_monitorWindow;
    if (!frame) return;
    // The sources with a timer, in the order they were set.
    for (const auto& first : kFirstPeriods)
        if (frame->m_timer[SourceSlot(first.source)] == timer) frame->OnTimer(first.source);
}

UINT_PTR CMainFrame::RearmPollTimer(UINT_PTR timer, DWORD minutes) {
    ::KillTimer(g_timerOwnerWindow, timer);
    if (minutes == 0) {
        for (UINT source : {2u, 1u, 4u, 7u, 9u, 10u, 11u}) {
            if (m_timer[SourceSlot(source)] == timer) {
                minutes = ReadPollInterval(source);
                break;
            }
        }
    }
    return ::SetTimer(g_timerOwnerWindow, timer, minutes * 60000, PollTimerProc);
}

void CMainFrame::OnTimer(UINT_PTR source) {
    const int slot = SourceSlot(static_cast<UINT>(source));
    if (slot < 0) return;  // source 3 and unknown timers do nothing
    const SourceSteps& steps = kSourceSteps[slot];
    if (m_firstTick[slot]) {
        CHardwareProbe probe;
        const bool oneShot = steps.probe == nullptr;
        if (!oneShot && !(probe.*steps.probe)()) {
            // Absent hardware: the source is off for the life of the process.
            if (source != kSourceEcc) ::KillTimer(g_timerOwnerWindow, m_timer[slot]);
            m_timer[slot] = 0;
            m_firstTick[slot] = FALSE;
            return;
        }
        if (oneShot) {
            ::KillTimer(g_timerOwnerWindow, m_timer[slot]);
            m_timer[slot] = 0;
        } else {
            if (!steps.reset(*this)) return;
            if (source != kSourceEcc) m_timer[slot] = RearmPollTimer(m_timer[slot], 0);
        }
        m_firstTick[slot] = FALSE;
    }
    (this->*steps.poll)();
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CFrameWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CMainFrame::OnEndSession(BOOL bEnding) {
    SessionEnding = bEnding;
    if (m_settingsSheet) {
        m_settingsSheet->DestroyWindow();
        m_settingsSheet = nullptr;
    }
    CFrameWnd::OnEndSession(bEnding);
}

void CMainFrame::OnDestroy() {
    for (auto& timer : m_timer) {
        if (timer != 0) {
            ::KillTimer(g_timerOwnerWindow, timer);
            timer = 0;
        }
    }
    CFrameWnd::OnDestroy();
}

LRESULT CMainFrame::OnCloseMessage(WPARAM, LPARAM) {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
    return 0;
}

LRESULT CMainFrame::OnDeviceInfoRequest(WPARAM wParam, LPARAM) {
    for (UINT source : kDeviceInfoGate)
        if (m_firstTick[SourceSlot(source)]) return 0;
    OnTimer(wParam);
    return 0;
}

LRESULT CMainFrame::OnPowerBroadcast(WPARAM wParam, LPARAM) {
    if (wParam != PBT_APMRESUMESUSPEND) return 0;
    PROCESS_INFORMATION pi = {};
    if (!StartSnmpProgram("SNMP.EXE -CLOSE", pi)) return 0;
    // Bounded as the settings console's restart is: a hung SNMP agent must not stop the pollers.
    const bool closed = WaitForProgramEnd(pi.hProcess);
    CloseProcessHandles(pi);
    if (!closed) return 0;
    Sleep(2000);
    if (StartSnmpProgram("SNMP.EXE", pi)) CloseProcessHandles(pi);
    return 0;
}

LRESULT CMainFrame::OnUserChanged(WPARAM, LPARAM) {
    if (CAlertApp* app = CAlertApp::Current()) app->StartTrayIcon();
    return 0;
}

LRESULT CMainFrame::OnPopupClosed(WPARAM wParam, LPARAM lParam) {
    const DWORD kind = static_cast<DWORD>(wParam);
    const DWORD item = static_cast<DWORD>(lParam);
    switch (kind) {
        case 1:
            PopupGuard(kind) = 0;
            break;
        case 2:
        case 3:
        case 4:
        case 8:
            PopupGuard(kind) &= ~item;
            break;
        case 5:
        case 6:
            PopupGuard(kind) &= ~(0xFFu << ((8 * item) % 32));
            if (kind == 6 && item < 8) m_ownedPopups[item] = nullptr;
            break;
        case 20:
            m_settingsSheet = nullptr;
            break;
        default:
            break;
    }
    return 0;
}

LRESULT CMainFrame::OnDeviceChangeMessage(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default();
    if (wParam == DBT_DEVNODES_CHANGED || wParam == DBT_CONFIGCHANGED) {
        if (HANDLE event = OpenEvent(EVENT_MODIFY_STATE, FALSE, "NrvOnDeviceChangeEventName")) {
            PulseEvent(event);
            CloseHandle(event);
        }
    }
    (void)lParam;
    return result;
}
