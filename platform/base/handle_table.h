// The handle table of this process: every kernel object kind (events, mutexes, processes,
// threads, files) registers its objects here and finds them again by handle.
#pragma once

#include <memory>

#include "platform/include/handles.h"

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
