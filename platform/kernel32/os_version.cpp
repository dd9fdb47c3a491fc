#include "platform/include/os_version.h"

#include <cstring>
#include <iterator>

#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/machine/machine.h"

namespace {

struct KindVersion {
    DWORD platformId;
    DWORD major;
    DWORD minor;
    DWORD build;
    const char* servicePack;
};

// The release each kind stands for, in the order of nrv::PlatformKind: the last update of each.
// On Windows 95/98 the high word of the build number repeats the major and minor version, as
// those systems report it.
constexpr KindVersion kVersions[] = {
    {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x04000457, " B"},    // win95: 4.00.1111, OSR2
    {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, " A "},  // win98: 4.10.2222, Second Edition
    {VER_PLATFORM_WIN32_NT, 3, 51, 1057, "Service Pack 5"},  // nt351
    {VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6"},   // nt4
    {VER_PLATFORM_WIN32_NT, 5, 0, 2195, "Service Pack 4"},   // win2000
};
static_assert(static_cast<int>(nrv::PlatformKind::Win2000) + 1 == std::size(kVersions));

}  // namespace

BOOL GetVersionEx(LPOSVERSIONINFO lpVersionInformation) {
    if (!lpVersionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    int kind = nrv::ApiCall(nrv::ApiFamily::Other, -1, [] {
        return static_cast<int>(nrv::Machine::Current().Settings().platform);
    });
    if (kind < 0) return FALSE;
    const auto& v = kVersions[kind];
    lpVersionInformation->dwMajorVersion = v.major;
    lpVersionInformation->dwMinorVersion = v.minor;
    lpVersionInformation->dwBuildNumber = v.build;
    lpVersionInformation->dwPlatformId = v.platformId;
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
    std::strncpy(lpVersionInformation->szCSDVersion, v.servicePack,
                 sizeof(lpVersionInformation->szCSDVersion) - 1);
    return TRUE;
}
