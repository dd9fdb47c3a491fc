#include "platform/include/handles.h"
#include "platform/base/handle_table.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace nrv {
namespace {

std::mutex g_handleLock;
std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> g_handles;
std::uintptr_t g_nextHandle = 0x100;
thread_local DWORD t_lastError = 0;

}  // namespace

DWORD KernelObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(g_handleLock);
    std::uintptr_t value = g_nextHandle;
    g_nextHandle += 4;  // handle values are multiples of four, as on NT
    g_handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    std::lock_guard lock(g_handleLock);
    auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == g_handles.end() ? nullptr : it->second;
}

}  // namespace nrv

BOOL CloseHandle(HANDLE hObject) {
    std::shared_ptr<nrv::KernelObject> object;
    {
        std::lock_guard lock(nrv::g_handleLock);
        auto it = nrv::g_handles.find(reinterpret_cast<std::uintptr_t>(hObject));
        if (it == nrv::g_handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        nrv::g_handles.erase(it);
    }
    object->OnClose();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    auto object = nrv::LookupHandle(hHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(dwMilliseconds);
}

DWORD GetLastError() {
    return nrv::t_lastError;
}

void SetLastError(DWORD dwErrCode) {
    nrv::t_lastError = dwErrCode;
}
