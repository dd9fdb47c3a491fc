// Kernel handles of this process: one table for every kind of object a HANDLE can name,
// so that CloseHandle and WaitForSingleObject work the same on events, mutexes, processes,
// threads and files. Also the per-thread last-error value.
#pragma once

#include <memory>

#include "platform/wintypes.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu
#define STATUS_WAIT_0 0x00000000u

namespace nrv {

// An object a handle refers to. Kinds that can be waited on override Wait.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Waits up to `timeoutMs` of machine time; returns WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED
    // or WAIT_FAILED (with the last error set).
    virtual DWORD Wait(DWORD timeoutMs);
    // Called when the handle is closed, before the table lets the object go.
    virtual void OnClose() {}
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace nrv

BOOL CloseHandle(HANDLE hObject);
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
