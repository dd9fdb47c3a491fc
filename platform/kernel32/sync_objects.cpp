#include "platform/include/sync_objects.h"
#include "platform/include/nrv/extensions.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/error_mapping.h"
#include "platform/base/guarded.h"
#include "platform/base/handle_table.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/security_descriptors.h"
#include "platform/kernel32/unnamed_objects.h"
#include "platform/machine/machine_wait.h"
#include "platform/machine/object_table.h"

namespace nrv {
namespace {

// A handle to an event or mutex, with the rights it was opened with.
class SyncHandle : public KernelObject {
public:
    SyncHandle(ObjectKind kind, DWORD access) : kind_(kind), access_(access) {}
    ObjectKind Kind() const { return kind_; }
    bool Grants(DWORD access) const { return (access_ & access) == access; }

    DWORD Wait(DWORD timeoutMs) override {
        if (!Grants(SYNCHRONIZE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        return WaitGranted(timeoutMs);
    }
    // These throw MachineError when the machine cannot be reached.
    virtual void SetSignalled(bool signalled) = 0;
    virtual void Pulse() = 0;
    virtual DWORD Release() = 0;
    virtual bool Creator(Identity& creator) = 0;

protected:
    virtual DWORD WaitGranted(DWORD timeoutMs) = 0;

private:
    ObjectKind kind_;
    DWORD access_;
};

// A handle to an event or mutex of the machine's object table.
class NamedObject : public SyncHandle {
public:
    NamedObject(std::int64_t id, ObjectKind kind, DWORD access, ProcessKey holder)
        : SyncHandle(kind, access), id_(id), holder_(holder) {}

    void SetSignalled(bool signalled) override { SetEventSignalled(id_, signalled); }
    void Pulse() override { PulseObjectEvent(id_); }
    DWORD Release() override { return ReleaseObjectMutex(id_, ObjectCaller::Current()); }
    bool Creator(Identity& creator) override { return ObjectCreatorOf(id_, creator); }

    void OnClose() override {
        try {
            CloseObjectHandle(id_, holder_);
        } catch (const MachineError&) {
            // The machine is gone; so is the object.
        }
    }

protected:
    DWORD WaitGranted(DWORD timeoutMs) override {
        return ApiCall(ApiFamily::Other, DWORD{WAIT_FAILED}, [&] {
            ObjectCaller caller = ObjectCaller::Current();
            FutexWord changes = ObjectChanges();
            if (Kind() != ObjectKind::Event) {
                return WaitForChange(timeoutMs, changes, [&](DWORD& result) {
                    return TryWaitObject(id_, Kind(), 0, caller, result);
                });
            }
            // An event found unsignalled before, with nothing on the machine changed since, is
            // still unsignalled: a thread that waits on it again and again (a stop event polled
            // with a time-out) looks at the table only when something moved.
            std::optional<QuietEvent> quiet = *quiet_.Lock();
            const bool stillQuiet = quiet && quiet->word == Watch(changes).seen;
            const std::int64_t pulses = stillQuiet ? quiet->pulses : PulseCountOf(id_);
            bool firstLook = true;
            DWORD done = WaitForChange(timeoutMs, changes, [&](DWORD& result) {
                const std::uint32_t before = Watch(changes).seen;
                if (std::exchange(firstLook, false) && stillQuiet && before == quiet->word)
                    return false;
                if (TryWaitObject(id_, Kind(), pulses, caller, result)) return true;
                *quiet_.Lock() = QuietEvent{before, pulses};
                return false;
            });
            if (done != WAIT_TIMEOUT) *quiet_.Lock() = std::nullopt;
            return done;
        });
    }

private:
    struct QuietEvent {
        std::uint32_t word;  // the machine's objects word when the event was last looked at
        std::int64_t pulses;
    };
    std::int64_t id_;
    ProcessKey holder_;
    Guarded<std::optional<QuietEvent>> quiet_;
};

// Unnamed objects: this process's handles are the only way to them.
class UnnamedEventHandle : public SyncHandle {
public:
    UnnamedEventHandle(bool manualReset, bool signalled, Identity creator)
        : SyncHandle(ObjectKind::Event, EVENT_ALL_ACCESS),
          event_(manualReset, signalled),
          creator_(std::move(creator)) {}
    void SetSignalled(bool signalled) override { event_.Set(signalled); }
    void Pulse() override { event_.Pulse(); }
    DWORD Release() override { return ERROR_INVALID_HANDLE; }
    bool Creator(Identity& creator) override {
        creator = creator_;
        return true;
    }

protected:
    DWORD WaitGranted(DWORD timeoutMs) override { return event_.Wait(timeoutMs); }

private:
    UnnamedEvent event_;
    Identity creator_;
};

class UnnamedMutexHandle : public SyncHandle {
public:
    UnnamedMutexHandle(bool owned, Identity creator)
        : SyncHandle(ObjectKind::Mutex, MUTEX_ALL_ACCESS),
          mutex_(UnnamedMutex::Make(owned)),
          creator_(std::move(creator)) {}
    // Never called: the event calls look up events only.
    void SetSignalled(bool) override {}
    void Pulse() override {}
    DWORD Release() override { return mutex_->Release(); }
    bool Creator(Identity& creator) override {
        creator = creator_;
        return true;
    }

protected:
    DWORD WaitGranted(DWORD timeoutMs) override { return mutex_->Wait(timeoutMs); }

private:
    std::shared_ptr<UnnamedMutex> mutex_;
    Identity creator_;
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
    return ApiCall(ApiFamily::Other, HANDLE{nullptr}, [&]() -> HANDLE {
        if (!EveryoneAccessOf(attributes, allAccess, request.everyoneAccess)) return nullptr;
        if (request.name.empty()) {
            Identity creator = CurrentProcessIdentity();
            std::shared_ptr<SyncHandle> object;
            if (kind == ObjectKind::Event)
                object = std::make_shared<UnnamedEventHandle>(manualReset, initialState, creator);
            else
                object = std::make_shared<UnnamedMutexHandle>(initialState, creator);
            SetLastError(ERROR_SUCCESS);
            return RegisterHandle(std::move(object));
        }
        ObjectCaller caller = ObjectCaller::Current();
        std::int64_t id = 0;
        bool existed = false;
        DWORD error = CreateOrOpenObject(request, allAccess, caller, id, existed);
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return nullptr;
        }
        HANDLE h =
            RegisterHandle(std::make_shared<NamedObject>(id, kind, allAccess, caller.process));
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    });
}

HANDLE Open(ObjectKind kind, DWORD access, LPCSTR lpName) {
    std::string name;
    if (!lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!NameOf(lpName, name)) return nullptr;
    return ApiCall(ApiFamily::Other, HANDLE{nullptr}, [&]() -> HANDLE {
        ObjectCaller caller = ObjectCaller::Current();
        std::int64_t id = 0;
        DWORD error = OpenObject(kind, name, access, caller, id);
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return nullptr;
        }
        return RegisterHandle(std::make_shared<NamedObject>(id, kind, access, caller.process));
    });
}

// The object behind a handle of KIND that grants ACCESS, or null with the last error set.
std::shared_ptr<SyncHandle> Lookup(HANDLE h, ObjectKind kind, DWORD access) {
    auto object = LookupHandleAs<SyncHandle>(h);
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
    return ApiCall(ApiFamily::Other, FALSE, [&] {
        action(*event);
        return TRUE;
    });
}

}  // namespace

BOOL GetKernelObjectCreator(HANDLE object, Identity* creator) {
    auto o = LookupHandleAs<SyncHandle>(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!creator) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ApiCall(ApiFamily::Other, FALSE, [&] {
        if (o->Creator(*creator)) return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    });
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
    return nrv::OnEvent(hEvent, [](nrv::SyncHandle& event) { event.SetSignalled(true); });
}

BOOL ResetEvent(HANDLE hEvent) {
    return nrv::OnEvent(hEvent, [](nrv::SyncHandle& event) { event.SetSignalled(false); });
}

BOOL PulseEvent(HANDLE hEvent) {
    return nrv::OnEvent(hEvent, [](nrv::SyncHandle& event) { event.Pulse(); });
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
    return nrv::ApiCall(nrv::ApiFamily::Other, FALSE, [&] {
        DWORD error = mutex->Release();
        if (error == ERROR_SUCCESS) return TRUE;
        SetLastError(error);
        return FALSE;
    });
}
