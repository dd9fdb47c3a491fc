// CHardwareProbe: whether the machine has each kind of hardware the agent watches, asked of the
// hardware interface library, with a process-wide cache for the answers that do not change.
#pragma once

#include <memory>
#include <string>

#include "agent/alerts/local_alert_mask.h"
#include "agent/probes/dmi_service_layer.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

class CDmiServiceLayer;

class CHardwareProbe : public CObject {
public:
    CHardwareProbe();
    ~CHardwareProbe() override;
    CHardwareProbe(const CHardwareProbe&) = delete;
    CHardwareProbe& operator=(const CHardwareProbe&) = delete;

    BOOL HasTemperatureSensor();
    BOOL HasIdeDrives();
    BOOL HasScsiDrives();
    BOOL HasEccMemory();
    BOOL HasMonitors();
    BOOL HasCpuStatus();
    BOOL HasUltraAtaDrives();
    BOOL HasBatteries();    // asked every time: batteries come and go
    BOOL HasPcCardSlots();  // likewise
    BOOL IsBatteryPcCardSystem();

    // The cover-removal time as seconds since 1970 (machine local time): 0 when stored, 7 when
    // the library gives none or a date out of range.
    DWORD GetHoodRemovedTime(DWORD* removedTime);

    // OS code (1 Windows 95, 2 Windows 98, 3 NT 3.51, 4 NT 4.0, 5 Windows 2000), -1 when the
    // version cannot be read; `versionNumber` gets major x 100 + minor.
    int GetOsVersionCode(int* versionNumber);
    // Windows 95/98 and NT 3.51 users always are; on later NT, whoever may open "IsAdminMutex"
    // with full access, provided an administrator created it.
    BOOL IsAdministrator();
    BOOL HasDefaultPrinter();

    // The SNMP agent's status (0 not active, 1 active without the maker's extension, 2 with it)
    // and its text, string 5202 + status with "SNMP".
    ExtensionStatus GetSnmpStatusText(std::string& text);
    // Restarts the SNMP agent: 0 done, 5 the control manager did not open (NT), -1 neither
    // Windows 95/98 nor NT. Every wait in it is bounded (agent/probes/process_lookup.h).
    int RestartSnmp();

    // Whether proactive backup software runs (agent/probes/backup_detection.h), with its text:
    // string 5301 when it does, else 5300.
    BOOL GetBackupStatusText(std::string& text);

    // The system's serial number (the device records' unit does the request).
    std::string GetSystemSerialNumber();

    // Everything the default local alert mask is built from.
    DetectedHardware DetectHardware();

    // The DMI service layer's status (string 5202 + status formatted with 5201), walking its
    // components each time; its description and version texts, empty when it is not active. The
    // first of them detects the service layer, once for the life of this probe.
    int GetDmiStatusText(std::string& text);
    void GetDmiDescription(std::string& text);
    void GetDmiVersion(std::string& text);

    // Forgets the cached answers, as a new process would (tests).
    static void ResetCache();

private:
    CDmiServiceLayer& DmiServiceLayer();

    std::unique_ptr<CDmiServiceLayer> m_dmiServiceLayer;
};

// Enumerations the library is expected to end itself. A library that never does is cut off
// here: the controller count is kept in a byte, and no machine carries more ECC items than a
// byte counts either.
inline constexpr DWORD kMaxScsiControllers = 255;
inline constexpr DWORD kMaxEccItems = 255;
