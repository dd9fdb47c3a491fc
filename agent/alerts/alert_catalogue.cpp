#include "agent/alerts/alert_catalogue.h"

#include <array>

#include "agent/alerts/alert_detail.h"
#include "agent/alerts/alert_type.h"

namespace {

constexpr AlertChannels kAll = kChannelsAll;
// SCSI failure prediction leaves the SNMP agent out; the cover removal and the SCSI status
// change are for SNMP and the event log only.
constexpr AlertChannels kNoSnmp = kChannelLocal | kChannelBroadcast | kChannelEventLog;
constexpr AlertChannels kSnmpAndEventLog = kChannelSnmp | kChannelEventLog;

using L = LocatorForm;
using S = SnmpValueForm;

constexpr std::array<AlertCodeInfo, kAlertTypeCount> kAlertCodes{{
    {0, "drive failure prediction back to normal", true, kAll, kNoSnmp, L::kDrive, S::kLocator},
    {1, "drive failure predicted", true, kAll, kNoSnmp, L::kDrive, S::kLocator},
    {2, "system temperature back to normal", true, kAll, kAll, L::kZero, S::kZero},
    {3, "system temperature critical", true, kAll, kAll, L::kZero, S::kZero},
    {4, "not used", false, 0, 0, L::kZero, S::kZero},
    {5, "cover removed", true, kSnmpAndEventLog, kSnmpAndEventLog, L::kTimeReference, S::kZero},
    {6, "SCSI drive status changed", true, kSnmpAndEventLog, kSnmpAndEventLog, L::kScsiDrive,
     S::kScsiStatus},
    {7, "ECC memory back to normal", true, kAll, kAll, L::kEccItem, S::kLocator},
    {8, "excessive correctable ECC errors", true, kAll, kAll, L::kEccItem, S::kLocator},
    {9, "monitor condition back to normal", true, kAll, kAll, L::kMonitor, S::kMonitorIndex},
    {10, "monitor thermal fault", true, kAll, kAll, L::kMonitor, S::kMonitorIndex},
    {11, "monitor hardware failure", true, kAll, kAll, L::kMonitor, S::kMonitorIndex},
    {12, "memory configuration changed", true, kAll, kAll, L::kSocketMask,
     S::kChangeSummaryAddress},
    {13, "not used", false, 0, 0, L::kZero, S::kZero},
    {14, "CPU back to normal", true, kAll, kAll, L::kIndex, S::kIndex},
    {15, "CPU correctable errors", true, kAll, kAll, L::kIndex, S::kIndex},
    {16, "Ultra ATA CRC errors", true, kAll, kAll, L::kIdeDrive, S::kLocator},
    {17, "battery back to normal", true, kAll, kAll, L::kIndex, S::kIndex},
    {18, "battery capacity degraded", true, kAll, kAll, L::kIndex, S::kIndex},
    {19, "battery charge failure", true, kAll, kAll, L::kIndex, S::kIndex},
    {20, "battery failed", true, kAll, kAll, L::kIndex, S::kIndex},
    {21, "PC Card temperature safe", true, kAll, kAll, L::kIndex, S::kIndex},
    {22, "PC Card temperature warning", true, kAll, kAll, L::kIndex, S::kIndex},
    {23, "PC Card temperature critical", true, kAll, kAll, L::kIndex, S::kIndex},
}};

constexpr std::array<LocalAlertInfo, 15> kLocalAlerts{{
    {3, kAnySubKind, kMaskSystemTemperature, "CPUThermalAlertMsg", 5100, 3002, 3009},
    {1, kSubKindIdeDrive, kMaskIdeDriveFailure, "IDEDriveAlertMsg", 5101, 3102, 3105},
    {1, kSubKindScsiDrive, kMaskScsiDriveFailure, "SCSIDriveAlertMsg", 5102, 3102, 3105},
    {8, kAnySubKind, kMaskEccMemory, "ECCMemoryAlertMsg", 5103, 3202, 3207},
    {10, kAnySubKind, kMaskMonitorThermal, "MonitorThermalAlertMsg", 5104, 3302, 3306},
    {11, kAnySubKind, kMaskMonitorHardware, "MonitorMiscAlertMsg", 5105, 3402, 3405},
    {12, kAnySubKind, kMaskMemoryConfiguration, "MemoryConfigChgMsg", 5106, 3502, 3504},
    {15, kAnySubKind, kMaskCpuErrors, "CPUCRCAlertMsg", 5107, 3602, 3604},
    {16, kAnySubKind, kMaskUltraAtaErrors, "ULTRACRCAlertMsg", 5108, 3702, 3705},
    {18, kAnySubKind, kMaskBatteryCapacity, "BatteryCapacityAlertMsg", 5109, 3802, 3805},
    {19, kAnySubKind, kMaskBatteryCharge, "BatteryChargeAlertMsg", 5110, 3902, 3906},
    {20, kAnySubKind, kMaskBatteryFailed, "BatteryFailedAlertMsg", 5111, 4002, 4004},
    {21, kAnySubKind, kMaskPcCardSafe, "PcCardSafeAlertMsg", 5112, 8002, 8008},
    {22, kAnySubKind, kMaskPcCardWarning, "PcCardWarningAlertMsg", 5113, 8012, 8015},
    {23, kAnySubKind, kMaskPcCardCritical, "PcCardCriticalAlertMsg", 5114, 8022, 8025},
}};

}  // namespace

const AlertCodeInfo* FindAlertCode(DWORD code) {
    return code < kAlertCodes.size() ? &kAlertCodes[code] : nullptr;
}

std::span<const LocalAlertInfo> LocalAlertCatalogue() {
    return kLocalAlerts;
}

const LocalAlertInfo* FindLocalAlert(DWORD code, DWORD subKind) {
    for (const LocalAlertInfo& entry : kLocalAlerts) {
        if (entry.code == code && (entry.subKind == kAnySubKind || entry.subKind == subKind)) {
            return &entry;
        }
    }
    return nullptr;
}

const LocalAlertInfo* FindLocalAlertByTitle(UINT titleId) {
    for (const LocalAlertInfo& entry : kLocalAlerts) {
        if (entry.titleId == titleId) return &entry;
    }
    return nullptr;
}

bool IsLocalAlertEnabled(LocalAlertMask mask, DWORD code, DWORD subKind) {
    if ((mask & kMaskLocalAlertsEnabled) == 0) return false;
    const LocalAlertInfo* entry = FindLocalAlert(code, subKind);
    return entry != nullptr && (mask & entry->maskBit) != 0;
}
