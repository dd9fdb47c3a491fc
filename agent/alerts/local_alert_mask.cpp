#include "agent/alerts/local_alert_mask.h"

LocalAlertMask DefaultLocalAlertMask(const DetectedHardware& found) {
    LocalAlertMask mask = kMaskLocalAlertsEnabled | kMaskMemoryConfiguration;
    if (found.temperatureSensor) mask |= kMaskSystemTemperature;
    if (found.ideDrives) mask |= kMaskIdeDriveFailure;
    if (found.scsiDrives) mask |= kMaskScsiDriveFailure;
    if (found.eccMemory) mask |= kMaskEccMemory;
    if (found.monitors) mask |= kMaskMonitorThermal | kMaskMonitorHardware;
    if (found.cpuStatus) mask |= kMaskCpuErrors;
    if (found.ultraAtaDrives) mask |= kMaskUltraAtaErrors;
    if (found.batteries) mask |= kMaskBatteryCharge | kMaskBatteryFailed;
    return mask;
}
