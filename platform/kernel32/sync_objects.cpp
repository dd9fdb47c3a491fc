#include "platform/include/sync_objects.h"
#include "platform/include/nrv_extensions.h"

#include <memory>
#include <string>

#include "platform/base/handle_table.h"
#include "platform/include/handles.h"
#include "platform/machine/object_table.h"
#include "platform/machine/wait_poll.h"

namespace nrv {
namespace {

// What an API call reports when the machine itself cannot be reached.
constexpr DWORD kMachineUnavailable = ERROR_NOT_READY;

// A handle's view of an event or mutex of the object table.
class SyncObject : public KernelObject {
public:
    SyncObject(std::int64_t id, ObjectKind kind, DWORD access, ProcessKey holder)
        : id_(id), kind_(kind), access_(access), holder_(holder) {}

    std::int64_t Id() const { return id_; }
    ObjectKind Kind() const { return kind_; }
    bool Grants(DWORD access) const { return (access_ & access) == access; }

    DWORD Wait(DWORD timeoutMs) override {
        if (!Grants(SYNCHRONIZE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        try {
            ObjectCaller caller = ObjectCaller::Current();
            std::int64_t pulses = kind_ == ObjectKind::Event ? PulseCountOf(id_) : 0;
            return PollWait(timeoutMs, [&](DWORD& result) {
                return TryWaitObject(id_, kind_, pulses, caller, result);
            });
        } catch (const MachineError&) {
            SetLastError(kMachineUnavailable);
            return WAIT_FAILED;
        }
    }

    void OnClose() override {
        try {
            DropObjectHandle(id_, holder_);
        } catch (const MachineError&) {
            // The machine is gone; so is the object.
        }
    }

private:
    std::int64_t id_;
    ObjectKind kind_;
    DWORD access_;
    ProcessKey holder_;
};

bool NameOf(LPCSTR lpName, std::string& name) {
    name = lpName ? lpName : "";
    if (name.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return true;
}

HANDLE Create(ObjectKind kind, DWORD allAccess, LPSECURITY_ATTRIBUTES attributes, bool manualReset,
              bool initialState, LPCSTR lpName) {
    ObjectRequest request{kind, "", manualReset, initialState, allAccess};
    if (!NameOf(lpName, request.name)) return nullptr;
    try {
        if (!EveryoneAccessOf(attributes, allAccess, request.everyoneAccess)) return nullptr;
        ObjectCaller caller = ObjectCaller::Current();
        std::int64_t id = 0;
        bool existed = false;
        DWORD error = CreateOrOpenObject(request, allAccess, caller, id, existed);
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return nullptr;
        }
        HANDLE h =
            RegisterHandle(std::make_shared<SyncObject>(id, kind, allAccess, caller.process));
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    } catch (const MachineError&) {
        SetLastError(kMachineUnavailable);
        return nullptr;
    }
}

HANDLE Open(ObjectKind kind, DWORD access, LPCSTR lpName) {
    std::string name;
    if (!lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!NameOf(lpName, name)) return nullptr;
    try {
        ObjectCaller caller = ObjectCaller::Current();
        std::int64_t id = 0;
        DWORD error = OpenObject(kind, name, access, caller, id);
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return nullptr;
        }
        return RegisterHandle(std::make_shared<SyncObject>(id, kind, access, caller.process));
    } catch (const MachineError&) {
        SetLastError(kMachineUnavailable);
        return nullptr;
    }
}

// The object behind a handle of KIND that grants ACCESS, or null with the last error set.
std::shared_ptr<SyncObject> Lookup(HANDLE h, ObjectKind kind, DWORD access) {
    auto object = LookupHandleAs<SyncObject>(h);
    if (!object || object->Kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!object->Grants(access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

template <class Action>
BOOL OnEvent(HANDLE h, Action action) {
    auto event = Lookup(h, ObjectKind::Event, EVENT_MODIFY_STATE);
    if (!event) return FALSE;
    try {
        action(event->Id());
        return TRUE;
    } catch (const MachineError&) {
        SetLastError(kMachineUnavailable);
        return FALSE;
    }
}

}  // namespace

BOOL GetKernelObjectCreator(HANDLE object, Identity* creator) {
    auto o = LookupHandleAs<SyncObject>(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!creator) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        if (ObjectCreatorOf(o->Id(), *creator)) return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
    } catch (const MachineError&) {
        SetLastError(kMachineUnavailable);
    }
    return FALSE;
}

}  // namespace nrv

using nrv::ObjectKind;

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                   LPCSTR lpName) {
    return nrv::Create(ObjectKind::Event, EVENT_ALL_ACCESS, lpEventAttributes, bManualReset,
                       bInitialState, lpName);
}

HANDLE OpenEvent(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) {
    return nrv::Open(ObjectKind::Event, dwDesiredAccess, lpName);
}

BOOL SetEvent(HANDLE hEvent) {
    return nrv::OnEvent(hEvent, [](std::int64_t id) { nrv::SetEventSignalled(id, true); });
}

BOOL ResetEvent(HANDLE hEvent) {
    return nrv::OnEvent(hEvent, [](std::int64_t id) { nrv::SetEventSignalled(id, false); });
}

BOOL PulseEvent(HANDLE hEvent) {
    return nrv::OnEvent(hEvent, nrv::PulseObjectEvent);
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
    return nrv::Create(ObjectKind::Mutex, MUTEX_ALL_ACCESS, lpMutexAttributes, false, bInitialOwner,
                       lpName);
}

HANDLE OpenMutex(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) {
    return nrv::Open(ObjectKind::Mutex, dwDesiredAccess, lpName);
}

BOOL ReleaseMutex(HANDLE hMutex) {
    auto mutex = nrv::Lookup(hMutex, ObjectKind::Mutex, 0);
    if (!mutex) return FALSE;
    try {
        DWORD error = nrv::ReleaseObjectMutex(mutex->Id(), nrv::ObjectCaller::Current());
        if (error == ERROR_SUCCESS) return TRUE;
        SetLastError(error);
    } catch (const nrv::MachineError&) {
        SetLastError(nrv::kMachineUnavailable);
    }
    return FALSE;
}
