// The machine-wide table of events and mutexes, kept in the machine database "objects": each
// object's state and creator, and how many handles each process holds to it. An object goes with
// its last handle; the handles of a process that died are dropped before anyone looks at a name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/futex_word.h"
#include "platform/include/wintypes.h"
#include "platform/machine/machine.h"
#include "platform/machine/process_identity.h"

namespace nrv {

enum class ObjectKind { Event = 1, Mutex = 2 };

struct ObjectRequest {
    ObjectKind kind = ObjectKind::Event;
    std::string name;           // empty: unnamed, reachable only through this process's handles
    bool manualReset = false;   // events
    bool initialState = false;  // events: signalled; mutexes: owned by the creating thread
    DWORD everyoneAccess = 0;   // rights of users who are not administrators
};

// Who is asking: the process and thread that hold the handle, and the identity they run as.
struct ObjectCaller {
    ProcessKey process;
    int thread = 0;
    Identity identity;
    static ObjectCaller Current();
};

// Creates the object, or opens the existing one of that name (then `existed` is true and the
// caller needs every right). Returns ERROR_SUCCESS, ERROR_INVALID_HANDLE for a name of another
// kind, or ERROR_ACCESS_DENIED.
DWORD CreateOrOpenObject(const ObjectRequest& request, DWORD allAccess, const ObjectCaller& caller,
                         std::int64_t& id, bool& existed);
// Opens the existing object NAME of KIND with ACCESS: ERROR_FILE_NOT_FOUND when there is none.
DWORD OpenObject(ObjectKind kind, const std::string& name, DWORD access, const ObjectCaller& caller,
                 std::int64_t& id);
// One handle of the caller's process to the object is gone; the last one takes the object along.
void DropObjectHandle(std::int64_t id, const ProcessKey& process);
// A handle closed: the last one of this process to a named event is kept (kept_handles.h), to be
// opened again by name without a transaction; any other is dropped.
void CloseObjectHandle(std::int64_t id, const ProcessKey& process);

void SetEventSignalled(std::int64_t id, bool signalled);
void PulseObjectEvent(std::int64_t id);

// The shared word that moves after every change of the machine's objects a waiter may be
// waiting for: waits sleep on it between looks.
FutexWord ObjectChanges();

// A wait remembers the pulse count at its start: later pulses wake it.
std::int64_t PulseCountOf(std::int64_t id);
// One look at the object for a waiter: true, with WAIT_OBJECT_0 or WAIT_ABANDONED in `result`,
// when the wait is satisfied (an auto-reset event consumed, a mutex taken); true with WAIT_FAILED
// when the object is no longer there.
bool TryWaitObject(std::int64_t id, ObjectKind kind, std::int64_t pulsesAtStart,
                   const ObjectCaller& caller, DWORD& result);
// ERROR_SUCCESS, or ERROR_NOT_OWNER when the calling thread does not own the mutex.
DWORD ReleaseObjectMutex(std::int64_t id, const ObjectCaller& caller);

// Who created the object.
bool ObjectCreatorOf(std::int64_t id, Identity& creator);

// Drops the handles of dead processes, abandons the mutexes of dead threads, and removes the
// objects no one holds any more.
void SweepDeadHolders();

}  // namespace nrv
