#include "platform/include/system_info.h"

#include <cstring>
#include <string>

#include "platform/include/handles.h"
#include "platform/machine/machine.h"

namespace {

UINT CopyDirectory(const std::string& dir, LPSTR buffer, UINT size) {
    const auto length = static_cast<UINT>(dir.size());
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, dir.c_str(), length + 1);
    return length;
}

}  // namespace

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize) {
    return CopyDirectory(nrv::Machine::Current().Settings().windowsDirectory, lpBuffer, uSize);
}

UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize) {
    return CopyDirectory(nrv::Machine::Current().Settings().systemDirectory, lpBuffer, uSize);
}

BOOL GetComputerName(LPSTR lpBuffer, LPDWORD nSize) {
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string& name = nrv::Machine::Current().Settings().computerName;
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
    const std::string name = nrv::Machine::Current().CurrentIdentity().user;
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
