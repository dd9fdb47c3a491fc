// LocalAlertMask: the user's switches, stored as "EnableLocalAlertMsgFlag", that let a local
// alert window open; bit 0 is the master switch. Also the default built from the hardware found.
#pragma once

#include "platform/include/wintypes.h"

typedef DWORD LocalAlertMask;

inline constexpr const char* kLocalAlertMaskValueName = "EnableLocalAlertMsgFlag";

inline constexpr LocalAlertMask kMaskLocalAlertsEnabled = 0x0001;  // master switch
inline constexpr LocalAlertMask kMaskSystemTemperature = 0x0002;
inline constexpr LocalAlertMask kMaskIdeDriveFailure = 0x0004;
inline constexpr LocalAlertMask kMaskScsiDriveFailure = 0x0008;
inline constexpr LocalAlertMask kMaskEccMemory = 0x0010;
inline constexpr LocalAlertMask kMaskMonitorThermal = 0x0020;
inline constexpr LocalAlertMask kMaskMonitorHardware = 0x0040;
inline constexpr LocalAlertMask kMaskMemoryConfiguration = 0x0080;
inline constexpr LocalAlertMask kMaskCpuErrors = 0x0100;
inline constexpr LocalAlertMask kMaskUltraAtaErrors = 0x0200;
inline constexpr LocalAlertMask kMaskBatteryCapacity = 0x0400;
inline constexpr LocalAlertMask kMaskBatteryCharge = 0x0800;
inline constexpr LocalAlertMask kMaskBatteryFailed = 0x1000;
// The PC Card bits do not follow the codes: warning (22) is bit 13, safe (21) bit 14.
inline constexpr LocalAlertMask kMaskPcCardWarning = 0x2000;
inline constexpr LocalAlertMask kMaskPcCardSafe = 0x4000;
inline constexpr LocalAlertMask kMaskPcCardCritical = 0x8000;

// What the capability probes found, for the default mask.
struct DetectedHardware {
    bool temperatureSensor = false;
    bool ideDrives = false;  // with failure prediction
    bool scsiDrives = false;
    bool eccMemory = false;
    bool monitors = false;
    bool cpuStatus = false;
    bool ultraAtaDrives = false;
    bool batteries = false;
};

// The mask used when none is stored: the master switch and the memory configuration alert
// always, and the alerts of the hardware found. Battery capacity and the PC Card alerts are
// never on by default.
LocalAlertMask DefaultLocalAlertMask(const DetectedHardware& found);
