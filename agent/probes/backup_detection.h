// Whether proactive backup software is installed and running: the SMART client of Seagate
// Backup Exec, or the SmartDrive agent of Cheyenne ARCsolo, Cheyenne Backup or Cheyenne
// ARCserve. Found by their processes, services, registry keys and a mutex; they are never asked
// anything.
#pragma once

inline constexpr const char* kBackupExecKey = "SOFTWARE\\Seagate\\Backup Exec\\CurrentVersion";
inline constexpr const char* kArcSoloSmartDriveKey =
    "Software\\Cheyenne\\ARCsolo\\CurrentVersion\\ASEngine\\SmartDrive";
inline constexpr const char* kCheyenneBackupSmartDriveKey =
    "Software\\Cheyenne\\Backup\\CurrentVersion\\CBEngine\\SmartDrive";
inline constexpr const char* kArcServeSmartDriveKey =
    "Software\\Cheyenne\\ARCserve\\CurrentVersion\\ASDM32\\SmartDrive";

// Windows 95/98: BEDFPSVC.EXE or SALERTM.EXE runs. Windows NT: the service "Backup Exec SMART
// Client" or "SMARTClient" runs, or the Backup Exec key is there and SALERTM runs.
bool DetectSeagateBackupExec();
// Windows 95/98: ARCsolo's SmartDrive enabled and ASENGINE.EXE running, else Cheyenne Backup's
// enabled and CBENGINE.EXE running. Windows NT: ARCserve's SmartDrive enabled and "ASDM32Mutex"
// there. "Enabled" is an "Enable" value that reads as the 32-bit number 1.
bool DetectCheyenneSmartDrive();
bool DetectBackupSoftware();
