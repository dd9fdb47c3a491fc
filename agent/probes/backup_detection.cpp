#include "agent/probes/backup_detection.h"

#include "agent/alertui/app_string_format.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/probes/platform_checks.h"
#include "agent/probes/process_lookup.h"
#include "agent/res/string_ids.h"
#include "platform/include/registry.h"

namespace {

// Whether the key opens for querying. Reading is all the detection needs, so an ordinary user's
// detection finds what an administrator's does.
bool KeyOpens(LPCSTR path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The key's "Enable" value read as 4 bytes (whatever its type) is 1.
bool SmartDriveEnabled(LPCSTR path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD value = 0, size = sizeof value;
    LONG result =
        RegQueryValueEx(key, "Enable", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && value == 1;
}

}  // namespace

bool DetectSeagateBackupExec() {
    switch (GetPlatformId()) {
        case 1:
            return IsProcessRunning("BEDFPSVC.EXE") || IsProcessRunning("SALERTM.EXE");
        case 2:
            return IsServiceRunning("Backup Exec SMART Client") ||
                   IsServiceRunning("SMARTClient") ||
                   (KeyOpens(kBackupExecKey) && IsProcessRunningNT("SALERTM"));
        default:
            return false;
    }
}

bool DetectCheyenneSmartDrive() {
    switch (GetPlatformId()) {
        case 1:
            if (SmartDriveEnabled(kArcSoloSmartDriveKey)) return IsProcessRunning("ASENGINE.EXE");
            if (SmartDriveEnabled(kCheyenneBackupSmartDriveKey))
                return IsProcessRunning("CBENGINE.EXE");
            return false;
        case 2:
            return SmartDriveEnabled(kArcServeSmartDriveKey) && IsMutexPresent("ASDM32Mutex");
        default:
            return false;
    }
}

bool DetectBackupSoftware() {
    return DetectSeagateBackupExec() || DetectCheyenneSmartDrive();
}

BOOL CHardwareProbe::GetBackupStatusText(std::string& text) {
    const bool detected = DetectBackupSoftware();
    text = LoadAppString(detected ? IDS_BACKUP_DETECTED : IDS_BACKUP_NOT_DETECTED);
    return detected;
}
