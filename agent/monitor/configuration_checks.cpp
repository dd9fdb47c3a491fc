// The monitor window's one-shot checks, run once per process on the single tick of sources 8 and
// 6: has the memory configuration changed, or the cover been removed, since the last run.
#include <ctime>
#include <string>

#include "agent/alertui/memory_change_formatting.h"
#include "agent/app/standard_error_note.h"
#include "agent/config/alert_settings.h"
#include "agent/config/settings_keys.h"
#include "agent/devices/memory_sockets.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/machine_time.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/user_messages.h"

namespace {

constexpr DWORD kAlertCoverRemoved = 5;
constexpr DWORD kAlertMemoryChanged = 12;

}  // namespace

void CMainFrame::CheckMemoryConfiguration() {
    CAlertSettings settings;
    settings.Open();
    bool changed = false;
    DWORD changedMask = 0;
    bool noBaseline = false;
    ForEachMemorySocket([&](BYTE socket, const CMemoryModuleInfo& current, bool answered) {
        // A module the hardware failed to describe is compared with nothing, and its stored
        // images stay as they are.
        if (!answered) return true;
        CMemoryModuleInfo stored;
        if (settings.ReadMemorySocket(socket, stored) != kSettingsOk) {
            noBaseline = true;
            return true;
        }
        if (current.DiffersFrom(stored)) {
            changed = true;
            // The mask has a bit for sockets 0..31 only; a change further up is still reported.
            if (socket < 32) changedMask |= 1u << socket;
        }
        settings.WritePreviousMemorySocket(socket, stored);
        return true;
    });
    if (noBaseline)
        NoteOnStandardError(std::string("memory configuration not compared: its stored copy under "
                                        "HKEY_LOCAL_MACHINE\\") +
                            kSettingsKeyPath +
                            " can be neither read nor made (an ordinary user may not write there)");
    if (!changed) return;

    // The summary must outlive the dispatch: every channel reads it inside RaiseAlert.
    const std::string summary = FormatMemoryChangeSummary();
    RaiseAlert(kAlertMemoryChanged, 15, changedMask, reinterpret_cast<DWORD_PTR>(summary.c_str()),
               0, 0);

    ForEachMemorySocket([&](BYTE socket, const CMemoryModuleInfo& current, bool answered) {
        if (answered) settings.WriteMemorySocket(socket, current);
        return true;
    });
}

void CMainFrame::CheckCoverRemoval() {
    CAlertSettings settings;
    settings.Open();
    DWORD removed = 0;
    if (CHardwareProbe().GetHoodRemovedTime(&removed) != 0) return;
    DWORD stored = 0;
    if (settings.ReadHoodTimeStamp(stored) != 0) return;
    if (removed == stored) return;

    std::time_t asTime = static_cast<std::time_t>(removed);
    std::tm* broken = nrv::MachineGmtime(&asTime);
    const bool unrepresentable = broken == nullptr || nrv::MachineMktime(broken) == -1;
    ::PostMessage(HWND_BROADCAST, g_hardwareAlertMessage, kAlertCoverRemoved,
                  unrepresentable ? static_cast<LPARAM>(0xFFFFFFFFu) : 0);
    RaiseAlert(kAlertCoverRemoved, 12, reinterpret_cast<DWORD_PTR>(&removed), 0, 0, 0);
    settings.WriteHoodTimeStamp(removed);
}
