// CAlertSettings: the agent's persistent settings under its service key (poll intervals, the
// local alert mask, the last cover-removal time, the memory snapshots, the alert texts), read
// and written with range checks, and the defaults created once per process.
#pragma once

#include <string>

#include "agent/alerts/local_alert_mask.h"
#include "agent/devices/memory_module_info.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

// Results of the reads and writes.
inline constexpr DWORD kSettingsOk = 0;
inline constexpr DWORD kSettingsFailed = 7;
inline constexpr DWORD kSettingsNoPlaceToStore = 1;  // ReadPollFreq without a place to store

// A poll interval in minutes, with the default that stands when the value cannot be read.
struct PollFrequency {
    const char* name;
    DWORD defaultMinutes;
};
inline constexpr PollFrequency kCpuThermalPollFreq{"CPUThermalPollFreq", 1};
inline constexpr PollFrequency kDrivePollFreq{"DrivePollFreq", 120};
inline constexpr PollFrequency kMonitorPollFreq{"MonitorPollFreq", 30};
inline constexpr PollFrequency kCpuCrcPollFreq{"CPUCRCPollFreq", 30};
inline constexpr PollFrequency kBatteryPollFreq{"BatteryPollFreq", 10};  // default not stored
inline constexpr PollFrequency kPcCardPollFreq{"PCCardPollFreq", 1};     // default not stored
// Every interval is kept in this range; a stored value outside it is corrected in place.
inline constexpr DWORD kMinPollMinutes = 1;
inline constexpr DWORD kMaxPollMinutes = 800;

inline constexpr const char* kHoodTimeStampValue = "HoodRemovedTimeStamp";
inline constexpr const char* kMemoryInfoKey = "MemoryInfo";                  // confirmed
inline constexpr const char* kPreviousMemoryInfoKey = "PreviousMemoryInfo";  // before the check
inline constexpr const char* kMemorySocketValuePrefix = "MemorySocket";      // + socket number

// The texts of the newest local alert window.
inline constexpr const char* kAlertTitleValue = "AlertTitle";
inline constexpr const char* kAlertMessageValue = "AlertMsg";
inline constexpr const char* kAlertRecommendStepsValue = "AlertRecommendSteps";
inline constexpr const char* kAlertAssetInfoValue = "AlertAssetInfo";

// Instances are short-lived locals: open, read or write, drop.
class CAlertSettings : public CObject {
public:
    CAlertSettings() = default;
    ~CAlertSettings() override;

    // Creates or opens the settings key. The first Open of the process that finds the hardware
    // library loaded also stores the memory snapshots (when neither subkey exists), the
    // cover-removal time (when none is stored) and the four stored interval defaults. FALSE when
    // the key cannot be opened, the library is not loaded, or that first-time work fails; the
    // key stays usable for values that exist unless the snapshot failed.
    BOOL Open();

    // Stores `defaultMinutes`, then the stored value, corrected to 1..800 and written back when
    // outside. 7 when it cannot be read (the default stands) or corrected, 1 for a null pointer.
    DWORD ReadPollFreq(LPCSTR name, DWORD defaultMinutes, DWORD* minutes);
    DWORD ReadPollFreq(const PollFrequency& which, DWORD* minutes);

    // A missing mask is built from the hardware found and stored.
    DWORD ReadLocalAlertMask(LocalAlertMask& mask);
    DWORD WriteLocalAlertMask(LocalAlertMask mask);

    // Seconds since 1970. A missing time is taken from the hardware and stored; 7 when the
    // hardware has none either.
    DWORD ReadHoodTimeStamp(DWORD& removedTime);
    DWORD WriteHoodTimeStamp(DWORD removedTime);

    // The confirmed image of `socket`. A socket without one is filled from the hardware and its
    // image stored, so it compares equal to the current module. Fails (7) when there is no image
    // and none can be made: the hardware does not describe the module or the image cannot be
    // stored; the module then holds what the hardware answered.
    DWORD ReadMemorySocket(BYTE socket, CMemoryModuleInfo& module);
    DWORD WriteMemorySocket(BYTE socket, const CMemoryModuleInfo& module);
    DWORD WritePreviousMemorySocket(BYTE socket, const CMemoryModuleInfo& module);

    // A value of any type as text. On a failed read `text` is left alone when the value is
    // missing and emptied when it changed in between.
    DWORD ReadText(LPCSTR name, std::string& text);
    DWORD WriteText(LPCSTR name, const std::string& text);

    // Deletes the settings key with everything below it; TRUE when it was deleted.
    static BOOL DeleteSettings();

    // Forgets that this process did the first-time work, as a new process would (tests).
    static void ForgetProcessInitialisation();

private:
    BOOL StoreMemorySnapshots();
    DWORD WriteSocketImage(LPCSTR subkey, BYTE socket, const CMemoryModuleInfo& module);

    HKEY m_key = nullptr;
};
