#include "agent/probes/platform_checks.h"

#include <mutex>

#include "platform/include/handles.h"
#include "platform/include/os_version.h"
#include "platform/include/sync_objects.h"

namespace {

// Filled by the first query, under its lock: the DMI detection asks from a thread of its own.
struct VersionCache {
    bool platformAsked = false;
    int platformId = -1;
    bool codeAsked = false;
    int osCode = -1;
    int versionNumber = 0;
};

std::mutex g_versionLock;
VersionCache g_version;

bool ReadVersion(OSVERSIONINFO& info) {
    info = {};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionEx(&info) != FALSE;
}

int OsCodeFor(DWORD platformId, int versionNumber) {
    if (platformId == 1) return versionNumber == 410 ? 2 : 1;
    if (platformId == 2) {
        switch (versionNumber) {
            case 351:
                return 3;
            case 400:
                return 4;
            case 500:
                return 5;
            default:
                return 2;
        }
    }
    return static_cast<int>(platformId);
}

}  // namespace

int GetPlatformId() {
    std::lock_guard lock(g_versionLock);
    if (!g_version.platformAsked) {
        g_version.platformAsked = true;
        OSVERSIONINFO info;
        if (ReadVersion(info)) g_version.platformId = static_cast<int>(info.dwPlatformId);
    }
    return g_version.platformId;
}

int QueryOsVersionCode(int* versionNumber) {
    std::lock_guard lock(g_versionLock);
    if (!g_version.codeAsked) {
        g_version.codeAsked = true;
        OSVERSIONINFO info;
        if (!ReadVersion(info)) {
            if (versionNumber) *versionNumber = 0;
            return g_version.osCode;
        }
        g_version.versionNumber = static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
        g_version.osCode = OsCodeFor(info.dwPlatformId, g_version.versionNumber);
    }
    if (versionNumber) *versionNumber = g_version.versionNumber;
    return g_version.osCode;
}

BOOL IsMutexPresent(LPCSTR name) {
    HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, TRUE, name);
    if (mutex == nullptr) return FALSE;
    CloseHandle(mutex);
    return TRUE;
}

void ResetPlatformChecks() {
    std::lock_guard lock(g_versionLock);
    g_version = {};
}
