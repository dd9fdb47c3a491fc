// AlertType: the code of an alert, the wParam of "NRVALERT ALERT" and "HARDWARE ALERT" and the
// code every channel receives. A received code may lie outside the list; receivers check it.
#pragma once

#include "platform/include/wintypes.h"

enum AlertType : DWORD {
    kAlertDriveNormal = 0,  // failure prediction of an IDE or SCSI drive back to normal
    kAlertDriveFailurePredicted = 1,
    kAlertTemperatureNormal = 2,
    kAlertTemperatureCritical = 3,
    // 4 is never raised.
    kAlertCoverRemoved = 5,
    kAlertScsiStatusChanged = 6,
    kAlertEccNormal = 7,
    kAlertEccExcessiveErrors = 8,
    kAlertMonitorNormal = 9,
    kAlertMonitorThermalFault = 10,
    kAlertMonitorHardwareFailure = 11,
    kAlertMemoryConfigurationChanged = 12,
    // 13 is never raised.
    kAlertCpuNormal = 14,
    kAlertCpuCorrectableErrors = 15,
    kAlertUltraAtaCrcErrors = 16,
    kAlertBatteryNormal = 17,
    kAlertBatteryCapacityDegraded = 18,
    kAlertBatteryChargeFailure = 19,
    kAlertBatteryFailed = 20,
    kAlertPcCardTemperatureSafe = 21,
    kAlertPcCardTemperatureWarning = 22,
    kAlertPcCardTemperatureCritical = 23,
};

inline constexpr DWORD kAlertTypeCount = 24;
