#include "platform/include/system_info.h"

#include <cstring>
#include <string>

#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/machine/machine.h"

namespace {

UINT CopyDirectory(const std::string& dir, LPSTR buffer, UINT size) {
    const auto length = static_cast<UINT>(dir.size());
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, dir.c_str(), length + 1);
    return length;
}

// The machine's settings; false, with the last error set, when the machine cannot be read.
bool ReadSettings(nrv::MachineSettings& settings) {
    return nrv::ApiCall(nrv::ApiFamily::Other,
                        [&] { settings = nrv::Machine::Current().Settings(); });
}

}  // namespace

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize) {
    nrv::MachineSettings settings;
    return ReadSettings(settings) ? CopyDirectory(settings.windowsDirectory, lpBuffer, uSize) : 0;
}

UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize) {
    nrv::MachineSettings settings;
    return ReadSettings(settings) ? CopyDirectory(settings.systemDirectory, lpBuffer, uSize) : 0;
}

BOOL GetComputerName(LPSTR lpBuffer, LPDWORD nSize) {
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    nrv::MachineSettings settings;
    if (!ReadSettings(settings)) return FALSE;
    const std::string& name = settings.computerName;
    const auto length = static_cast<DWORD>(name.size());
    if (!lpBuffer || *nSize <= length) {
        *nSize = length + 1;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpBuffer, name.c_str(), length + 1);
    *nSize = length;
    return TRUE;
}

BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer) {
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name;
    if (!nrv::ApiCall(nrv::ApiFamily::Other,
                      [&] { name = nrv::Machine::Current().CurrentIdentity().user; }))
        return FALSE;
    const auto needed = static_cast<DWORD>(name.size() + 1);
    if (!lpBuffer || *pcbBuffer < needed) {
        *pcbBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpBuffer, name.c_str(), needed);
    *pcbBuffer = needed;
    return TRUE;
}
