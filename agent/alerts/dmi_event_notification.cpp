#include "agent/alerts/dmi_event_notification.h"

#include "agent/alerts/alert_detail.h"
#include "agent/alerts/alert_locator.h"
#include "agent/alerts/alert_type.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/modules.h"

namespace {

// 1 + the lowest changed socket among sockets 0..7, 9 when none of them changed.
DWORD LowestChangedSocketNumber(DWORD socketMask) {
    for (DWORD socket = 0; socket < 8; ++socket) {
        if (socketMask & (1u << socket)) return socket + 1;
    }
    return 9;
}

}  // namespace

std::optional<DWORD> DmiEventArgument(DWORD type, DWORD_PTR locator, DWORD_PTR snmpValue,
                                      DWORD subKind, DWORD extra) {
    const DWORD flag = subKind != kSubKindScsiDrive ? kDmiSubKindFlag : 0;
    switch (type) {
        case kAlertDriveNormal:
        case kAlertDriveFailurePredicted:
            return DriveIndexOf(locator) + flag;
        case kAlertTemperatureNormal:
        case kAlertTemperatureCritical:
        case kAlertCoverRemoved:
            return 0;
        case kAlertScsiStatusChanged: {
            const AlertDetail detail{locator, subKind, extra};
            return (PackedScsiAddressOf(detail) & 0xFFFF) + flag;
        }
        case kAlertEccNormal:
        case kAlertEccExcessiveErrors:
        case kAlertCpuNormal:
        case kAlertCpuCorrectableErrors:
        case kAlertBatteryCapacityDegraded:
        case kAlertBatteryChargeFailure:
        case kAlertBatteryFailed:
        case kAlertPcCardTemperatureSafe:
        case kAlertPcCardTemperatureWarning:
        case kAlertPcCardTemperatureCritical:
            return LocatorBits(locator);
        case kAlertMonitorNormal:
        case kAlertMonitorThermalFault:
        case kAlertMonitorHardwareFailure:
            return static_cast<DWORD>(snmpValue);
        case kAlertMemoryConfigurationChanged:
            return LowestChangedSocketNumber(LocatorBits(locator));
        default:
            return std::nullopt;
    }
}

void CMainFrame::NotifyDmiEvent(DWORD type, DWORD_PTR locator, DWORD_PTR snmpValue, DWORD subKind,
                                DWORD extra) {
    const std::optional<DWORD> argument =
        DmiEventArgument(type, locator, snmpValue, subKind, extra);
    if (!argument || m_dmiLibrary == nullptr) return;
    // Looked up at each alert: the library stays loaded, but its export is not kept.
    auto send = reinterpret_cast<SendDmiEventFn>(GetProcAddress(m_dmiLibrary, kSendDmiEventExport));
    if (send == nullptr) return;
    send(type, *argument);
}
