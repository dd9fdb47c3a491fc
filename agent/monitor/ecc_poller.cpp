// The ECC memory source: excessive correctable errors per memory item. Polled only when another
// program asks for device information.
#include <algorithm>
#include <iterator>
#include <optional>

#include "agent/alerts/alert_channels.h"
#include "agent/alerts/alert_locator.h"
#include "agent/alerts/alert_type.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/main_frame.h"
#include "agent/monitor/poll_state.h"

namespace {

constexpr BYTE kEccStatusAbsent = 1;
constexpr WORD kEccStatusNormal = 2;
constexpr BYTE kEccStatusModuleUnknown = 4;

std::optional<DWORD> EccAlertType(BYTE status) {
    switch (status) {
        case 2: return kAlertEccNormal;
        case 3:
        case 4: return kAlertEccExcessiveErrors;
        default: return std::nullopt;
    }
}

}  // namespace

void CMainFrame::ResetEccStates() {
    // The table holds 16 items; a library that reports more has the others counted but never
    // watched, rather than stored past the table.
    const DWORD watched = std::size(m_eccStates);
    DWORD item = 0;
    for (; item < kMaxEccItems; ++item) {
        const BYTE input = static_cast<BYTE>(item);
        BYTE status = 0;
        const DWORD result = HardwareRequest(kNhciEccStatus, &input, &status);
        if (result == kNhciNoSuchItem) break;
        // An item whose request failed starts at normal too: it then raises nothing when it
        // answers normal later, and its alert at the first poll when it answers faulty.
        if (item < watched) m_eccStates[item] = kEccStatusNormal;
    }
    m_eccItemCount = static_cast<BYTE>(item);
}

void CMainFrame::PollEccMemory() {
    const DWORD watched = std::min<DWORD>(m_eccItemCount, std::size(m_eccStates));
    for (DWORD item = 0; item < watched; ++item) {
        const BYTE input = static_cast<BYTE>(item);
        BYTE status = 0;
        if (HardwareRequest(kNhciEccStatus, &input, &status) != kNhciOk) continue;
        if (status == kEccStatusAbsent) continue;
        if (!StoreIfChanged(m_eccStates[item], status)) continue;
        const std::optional<DWORD> type = EccAlertType(status);
        if (!type) continue;
        const DWORD locator = status == kEccStatusModuleUnknown ? kEccModuleUnknown : item;
        RaiseAlert(*type, kChannelsAll, locator, locator, 0, 0);
    }
}
