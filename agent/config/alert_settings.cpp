#include "agent/config/alert_settings.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "agent/config/reg_key32.h"
#include "agent/config/settings_keys.h"
#include "agent/devices/memory_sockets.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/hardware_probe.h"
#include "platform/include/registry.h"

// Every registry write is whole or not at all, one value at a time, and the snapshots need no
// more than that. A socket image is one value, so it is never torn: it is the old module or the
// new one. An agent killed while the first snapshot is written leaves some sockets stored; the
// next start finds a subkey and stores no new snapshot, and each socket still missing is filled
// from the hardware when it is read, so it compares equal and raises nothing. One killed while
// the confirmed configuration is rewritten after a change leaves the sockets not yet rewritten
// with their old images: the next start reports those again rather than losing the change.
namespace {

bool g_settingsInitialised = false;

LONG QueryDword(HKEY key, LPCSTR name, DWORD& value) {
    DWORD data = 0;
    DWORD size = sizeof(data);
    LONG result =
        RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
    if (result == ERROR_SUCCESS) value = data;
    return result;
}

DWORD ResultOf(LONG registryResult) {
    return registryResult == ERROR_SUCCESS ? kSettingsOk : kSettingsFailed;
}

DWORD WriteDword(HKEY key, LPCSTR name, DWORD value) {
    return ResultOf(
        RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4));
}

std::string SocketValueName(BYTE socket) {
    char name[32];
    std::snprintf(name, sizeof(name), "%s%d", kMemorySocketValuePrefix, static_cast<int>(socket));
    return name;
}

DWORD ValueSize(HKEY key, LPCSTR name) {
    DWORD size = 0;
    if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return 0;
    return size;
}

}  // namespace

CAlertSettings::~CAlertSettings() {
    if (m_key != nullptr) RegCloseKey(m_key);
}

BOOL CAlertSettings::Open() {
    if (m_key != nullptr) {
        RegCloseKey(m_key);
        m_key = nullptr;
    }
    if (!CRegKey32::CreateKey(HKEY_LOCAL_MACHINE, kSettingsKeyPath, &m_key)) return FALSE;
    if (g_settingsInitialised) return TRUE;
    g_settingsInitialised = true;
    // Without the library (the install switch) there is nothing to take defaults from: only
    // the key is made.
    if (!IsHardwareInterfaceLoaded()) {
        g_settingsInitialised = false;
        return FALSE;
    }
    if (!CRegKey32::KeyExists(m_key, kMemoryInfoKey) &&
        !CRegKey32::KeyExists(m_key, kPreviousMemoryInfoKey) && !StoreMemorySnapshots()) {
        RegCloseKey(m_key);
        m_key = nullptr;
        return FALSE;
    }
    if (ValueSize(m_key, kHoodTimeStampValue) == 0) {
        DWORD removedTime = 0;
        if (CHardwareProbe().GetHoodRemovedTime(&removedTime) == 0 &&
            WriteHoodTimeStamp(removedTime) != kSettingsOk)
            return FALSE;
    }
    for (const PollFrequency& stored :
         {kCpuThermalPollFreq, kDrivePollFreq, kMonitorPollFreq, kCpuCrcPollFreq}) {
        if (!CRegKey32::SetDwordIfAbsent(m_key, stored.name, stored.defaultMinutes)) return FALSE;
    }
    return TRUE;
}

BOOL CAlertSettings::StoreMemorySnapshots() {
    return ForEachMemorySocket([this](BYTE socket, const CMemoryModuleInfo& module, bool answered) {
        // A socket the hardware failed to describe gets its image when it is first read.
        if (!answered) return true;
        return WriteMemorySocket(socket, module) == kSettingsOk &&
               WritePreviousMemorySocket(socket, module) == kSettingsOk;
    });
}

DWORD CAlertSettings::ReadPollFreq(LPCSTR name, DWORD defaultMinutes, DWORD* minutes) {
    if (minutes == nullptr) return kSettingsNoPlaceToStore;
    *minutes = defaultMinutes;
    DWORD stored = 0;
    if (QueryDword(m_key, name, stored) != ERROR_SUCCESS) return kSettingsFailed;
    *minutes = stored;
    if (stored >= kMinPollMinutes && stored <= kMaxPollMinutes) return kSettingsOk;
    *minutes = std::clamp(stored, kMinPollMinutes, kMaxPollMinutes);
    return WriteDword(m_key, name, *minutes);
}

DWORD CAlertSettings::ReadPollFreq(const PollFrequency& which, DWORD* minutes) {
    return ReadPollFreq(which.name, which.defaultMinutes, minutes);
}

DWORD CAlertSettings::ReadLocalAlertMask(LocalAlertMask& mask) {
    if (QueryDword(m_key, kLocalAlertMaskValueName, mask) == ERROR_SUCCESS) return kSettingsOk;
    mask = DefaultLocalAlertMask(CHardwareProbe().DetectHardware());
    return WriteLocalAlertMask(mask);
}

DWORD CAlertSettings::WriteLocalAlertMask(LocalAlertMask mask) {
    return WriteDword(m_key, kLocalAlertMaskValueName, mask);
}

DWORD CAlertSettings::ReadHoodTimeStamp(DWORD& removedTime) {
    BYTE stamp[4] = {};
    DWORD size = sizeof(stamp);
    if (RegQueryValueEx(m_key, kHoodTimeStampValue, nullptr, nullptr, stamp, &size) ==
        ERROR_SUCCESS) {
        removedTime = static_cast<DWORD>(stamp[0]) | (static_cast<DWORD>(stamp[1]) << 8) |
                      (static_cast<DWORD>(stamp[2]) << 16) | (static_cast<DWORD>(stamp[3]) << 24);
        return kSettingsOk;
    }
    // Without a hardware time there is nothing true to store.
    DWORD hardwareTime = 0;
    if (CHardwareProbe().GetHoodRemovedTime(&hardwareTime) != 0) return kSettingsFailed;
    removedTime = hardwareTime;
    return WriteHoodTimeStamp(hardwareTime);
}

DWORD CAlertSettings::WriteHoodTimeStamp(DWORD removedTime) {
    const BYTE stamp[4] = {static_cast<BYTE>(removedTime), static_cast<BYTE>(removedTime >> 8),
                           static_cast<BYTE>(removedTime >> 16),
                           static_cast<BYTE>(removedTime >> 24)};
    return ResultOf(RegSetValueEx(m_key, kHoodTimeStampValue, 0, REG_BINARY, stamp, 4));
}

DWORD CAlertSettings::ReadMemorySocket(BYTE socket, CMemoryModuleInfo& module) {
    HKEY subkey = nullptr;
    if (!CRegKey32::CreateKey(m_key, kMemoryInfoKey, &subkey)) return kSettingsFailed;
    CMemoryModuleInfo::StoredImage image{};
    DWORD size = static_cast<DWORD>(image.size());
    LONG result = RegQueryValueEx(subkey, SocketValueName(socket).c_str(), nullptr, nullptr,
                                  image.data(), &size);
    RegCloseKey(subkey);
    if (result == ERROR_SUCCESS) {
        module.FromStoredImage(image);
        return kSettingsOk;
    }
    // A module the hardware does not describe is no baseline: nothing is stored for it.
    if (module.Query(socket) != kNhciOk) return kSettingsFailed;
    return WriteMemorySocket(socket, module);
}

DWORD CAlertSettings::WriteMemorySocket(BYTE socket, const CMemoryModuleInfo& module) {
    return WriteSocketImage(kMemoryInfoKey, socket, module);
}

DWORD CAlertSettings::WritePreviousMemorySocket(BYTE socket, const CMemoryModuleInfo& module) {
    return WriteSocketImage(kPreviousMemoryInfoKey, socket, module);
}

DWORD CAlertSettings::WriteSocketImage(LPCSTR subkeyName, BYTE socket,
                                       const CMemoryModuleInfo& module) {
    HKEY subkey = nullptr;
    if (!CRegKey32::CreateKey(m_key, subkeyName, &subkey)) return kSettingsFailed;
    const CMemoryModuleInfo::StoredImage image = module.ToStoredImage();
    LONG result = RegSetValueEx(subkey, SocketValueName(socket).c_str(), 0, REG_BINARY,
                                image.data(), static_cast<DWORD>(image.size()));
    RegCloseKey(subkey);
    return ResultOf(result);
}

DWORD CAlertSettings::ReadText(LPCSTR name, std::string& text) {
    DWORD size = 0;
    if (RegQueryValueEx(m_key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return kSettingsFailed;
    std::vector<char> buffer(size + 1, '\0');
    if (RegQueryValueEx(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                        &size) != ERROR_SUCCESS) {
        text.clear();
        return kSettingsFailed;
    }
    text.assign(buffer.data(), std::find(buffer.data(), buffer.data() + size, '\0'));
    return kSettingsOk;
}

DWORD CAlertSettings::WriteText(LPCSTR name, const std::string& text) {
    return ResultOf(RegSetValueEx(m_key, name, 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>(text.size() + 1)));
}

BOOL CAlertSettings::DeleteSettings() {
    return CRegKey32::DeleteKeyTree(HKEY_LOCAL_MACHINE, kSettingsKeyPath) == ERROR_SUCCESS;
}

void CAlertSettings::ForgetProcessInitialisation() {
    g_settingsInitialised = false;
}
