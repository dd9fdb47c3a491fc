#include "platform/machine/object_table.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/guarded.h"
#include "platform/include/handles.h"
#include "platform/machine/holder_watch.h"
#include "platform/machine/kept_handles.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/shared_record.h"

namespace nrv {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS objects(
  id INTEGER PRIMARY KEY,
  name TEXT UNIQUE,
  kind INTEGER NOT NULL,
  manual_reset INTEGER NOT NULL DEFAULT 0,
  signalled INTEGER NOT NULL DEFAULT 0,
  pulses INTEGER NOT NULL DEFAULT 0,
  pulse_taken INTEGER NOT NULL DEFAULT 1,
  owner_pid INTEGER, owner_start INTEGER, owner_tid INTEGER,
  recursion INTEGER NOT NULL DEFAULT 0,
  abandoned INTEGER NOT NULL DEFAULT 0,
  everyone_access INTEGER NOT NULL,
  creator_user TEXT NOT NULL,
  creator_admin INTEGER NOT NULL,
  creator_system INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS handles(
  object INTEGER NOT NULL,
  pid INTEGER NOT NULL,
  start INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY(object, pid, start));
)";

SqlDatabase& Db() {
    return MachineDatabase("objects", kSchema);
}

// The word waiters on the machine's objects sleep on: it moves after every change a waiter may
// be waiting for (a signal, a release, a handle or holder gone).
struct ChangesRecord {
    std::atomic<std::uint32_t> changes;
};
SharedRecord<ChangesRecord> g_changes("objects-changed", [](void*) {});

void WakeWaiters() {
    BumpFutexWord(ObjectChanges());
}

bool MayUse(const Identity& who, DWORD everyoneAccess, DWORD access) {
    if (who.admin || who.localSystem) return true;
    return (access & ~everyoneAccess) == 0;
}

void AddHandle(SqlDatabase& db, std::int64_t id, const ProcessKey& p) {
    db.Prepare(
          "INSERT INTO handles(object, pid, start, count) VALUES(?, ?, ?, 1) "
          "ON CONFLICT(object, pid, start) DO UPDATE SET count = count + 1")
        ->Bind(1, id)
        .Bind(2, p.pid)
        .Bind(3, p.startTicks)
        .Step();
}

struct Found {
    std::int64_t id = 0;
    ObjectKind kind = ObjectKind::Event;
    DWORD everyoneAccess = 0;
};

bool FindByName(SqlDatabase& db, const std::string& name, Found& found) {
    auto q = db.Prepare("SELECT id, kind, everyone_access FROM objects WHERE name = ?");
    q->Bind(1, name);
    if (!q->Step()) return false;
    found.id = q->Int(0);
    found.kind = static_cast<ObjectKind>(q->Int(1));
    found.everyoneAccess = static_cast<DWORD>(q->Int(2));
    return true;
}

DWORD CheckFound(const Found& f, ObjectKind kind, DWORD access, const Identity& who) {
    if (f.kind != kind) return ERROR_INVALID_HANDLE;
    if (!MayUse(who, f.everyoneAccess, access)) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

struct MutexState {
    bool owned = false;
    ProcessKey owner;
    int ownerThread = 0;
    std::int64_t recursion = 0;
    bool abandoned = false;
    bool OwnedBy(const ObjectCaller& c) const {
        return owned && owner == c.process && ownerThread == c.thread;
    }
};

std::optional<MutexState> ReadMutex(SqlDatabase& db, std::int64_t id) {
    auto q = db.Prepare(
        "SELECT owner_pid, owner_start, owner_tid, recursion, abandoned FROM objects WHERE id = ?");
    q->Bind(1, id);
    if (!q->Step()) return std::nullopt;
    MutexState m;
    m.owned = !q->IsNull(0);
    m.owner = ProcessKey{static_cast<int>(q->Int(0)), q->Int(1)};
    m.ownerThread = static_cast<int>(q->Int(2));
    m.recursion = q->Int(3);
    m.abandoned = q->Int(4) != 0;
    return m;
}

void SetOwner(SqlDatabase& db, std::int64_t id, const ObjectCaller& c) {
    db.Prepare(
          "UPDATE objects SET owner_pid = ?, owner_start = ?, owner_tid = ?, recursion = 1, "
          "abandoned = 0 "
          "WHERE id = ?")
        ->Bind(1, c.process.pid)
        .Bind(2, c.process.startTicks)
        .Bind(3, c.thread)
        .Bind(4, id)
        .Step();
}

// An object a handle still names is gone from the table (the database was replaced): the wait
// fails instead of waiting for ever.
bool Vanished(DWORD& result) {
    SetLastError(ERROR_INVALID_HANDLE);
    result = WAIT_FAILED;
    return true;
}

// The mutex is held by another thread: the waiter sleeps until it is released, or until its
// holder ends, which may be without a word.
bool HeldByAnother(const MutexState& m) {
    WatchHolderEnd(m.owner, m.ownerThread, ObjectChanges());
    return false;
}

}  // namespace

FutexWord ObjectChanges() {
    return FutexWord{&g_changes.Of(Machine::Current()).changes, true};
}

ObjectCaller ObjectCaller::Current() {
    return ObjectCaller{CurrentProcessKey(), CurrentThreadKey(),
                        Machine::Current().CurrentIdentity()};
}

namespace {

struct DeadHolders {
    std::vector<ProcessKey> processes;
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> owners;
    bool Any() const { return !processes.empty() || !owners.empty(); }
};

DeadHolders FindDeadHolders(SqlDatabase& db) {
    DeadHolders dead;
    auto q = db.Prepare("SELECT DISTINCT pid, start FROM handles");
    while (q->Step()) {
        ProcessKey k{static_cast<int>(q->Int(0)), q->Int(1)};
        if (!IsProcessAlive(k)) dead.processes.push_back(k);
    }
    auto o = db.Prepare(
        "SELECT DISTINCT owner_pid, owner_start, owner_tid FROM objects WHERE owner_pid IS NOT "
        "NULL");
    while (o->Step()) {
        ProcessKey k{static_cast<int>(o->Int(0)), o->Int(1)};
        if (!IsThreadAlive(k, static_cast<int>(o->Int(2))))
            dead.owners.emplace_back(o->Int(0), o->Int(1), o->Int(2));
    }
    return dead;
}

// Inside a write transaction: drops the handles of the dead, abandons their mutexes and removes
// the objects no one holds any more.
void DropDeadHolders(SqlDatabase& db, const DeadHolders& dead) {
    for (const auto& k : dead.processes)
        db.Prepare("DELETE FROM handles WHERE pid = ? AND start = ?")
            ->Bind(1, k.pid)
            .Bind(2, k.startTicks)
            .Step();
    for (const auto& [pid, start, tid] : dead.owners)
        db.Prepare(
              "UPDATE objects SET owner_pid = NULL, owner_start = NULL, owner_tid = NULL, "
              "recursion = 0, "
              "abandoned = 1 WHERE owner_pid = ? AND owner_start = ? AND owner_tid = ?")
            ->Bind(1, pid)
            .Bind(2, start)
            .Bind(3, tid)
            .Step();
    db.Exec(
        "DELETE FROM objects WHERE NOT EXISTS (SELECT 1 FROM handles WHERE object = objects.id)");
}

// A process with handles to an object, and how many it holds.
struct Holder {
    ProcessKey process;
    std::int64_t count = 0;
};

std::vector<Holder> HoldersOf(SqlDatabase& db, std::int64_t id) {
    std::vector<Holder> holders;
    auto q = db.Prepare("SELECT pid, start, count FROM handles WHERE object = ?");
    q->Bind(1, id);
    while (q->Step()) holders.push_back({{static_cast<int>(q->Int(0)), q->Int(1)}, q->Int(2)});
    return holders;
}

// Whether all the holder holds of the object is the handle it kept (kept_handles.h).
bool KeepsOnly(std::int64_t id, const Holder& holder) {
    return holder.count == 1 && KeepsHandle(id, holder.process);
}

// A transaction that looks at names: the dead holders are swept first, in the same
// transaction, and whatever the sweep changed is committed and announced even when the call
// then fails.
class NamesTransaction {
public:
    explicit NamesTransaction(SqlDatabase& db) : db_(db), t_(db) {
        const DeadHolders dead = FindDeadHolders(db);
        swept_ = dead.Any();
        if (swept_) DropDeadHolders(db, dead);
    }
    ~NamesTransaction() {
        if ((swept_ || ended_) && !committed_) {
            try {
                Commit();
            } catch (...) {
            }
        }
    }
    void Commit() {
        committed_ = true;
        t_.Commit();
        kept_.Release();
        if (swept_) WakeWaiters();
    }

    // The object NAME, unless kept handles alone hold it (kept_handles.h): those end with it
    // here, and the name is free.
    bool Find(const std::string& name, Found& found) {
        if (!FindByName(db_, name, found)) return false;
        std::vector<ProcessKey> keepers;
        for (const Holder& holder : HoldersOf(db_, found.id)) {
            if (!KeepsOnly(found.id, holder)) return true;
            keepers.push_back(holder.process);
        }
        if (keepers.empty() || !kept_.Claim(found.id, keepers)) return true;
        db_.Prepare("DELETE FROM handles WHERE object = ?")->Bind(1, found.id).Step();
        db_.Prepare("DELETE FROM objects WHERE id = ?")->Bind(1, found.id).Step();
        ended_ = true;
        return false;
    }

private:
    SqlDatabase& db_;
    SqlTransaction t_;
    KeptHandlesClaim kept_;
    bool swept_ = false;
    bool ended_ = false;
    bool committed_ = false;
};

// What this process holds of each named event it has opened: its handles open, and the one it
// keeps once it has closed them all. Entries of a process it was forked from are not its own.
struct HeldEvent {
    ProcessKey holder;
    std::string name;
    DWORD everyoneAccess = 0;
    int open = 0;
    std::optional<KeptTicket> kept;
};
using HeldEvents = std::map<std::pair<const Machine*, std::int64_t>, HeldEvent>;
Guarded<HeldEvents> g_heldEvents;

void NoteEventOpened(std::int64_t id, const std::string& name, DWORD everyoneAccess,
                     const ProcessKey& holder) {
    auto held = g_heldEvents.Lock();
    HeldEvent& event = (*held)[{&Machine::Current(), id}];
    if (event.holder != holder) event = HeldEvent{holder, name, everyoneAccess, 0, std::nullopt};
    ++event.open;
}

// Whether a live process other than ME has the object open (not merely kept).
bool OpenElsewhere(std::int64_t id, const ProcessKey& me) {
    const std::vector<Holder> holders = HoldersOf(Db(), id);
    return std::any_of(holders.begin(), holders.end(), [&](const Holder& holder) {
        return holder.process != me && !KeepsOnly(id, holder) && IsProcessAlive(holder.process);
    });
}

// The event NAME opened again from the handle this process kept, while another live process has
// it open; otherwise the kept handle is closed, as the event ended with its last open handle.
std::optional<std::int64_t> ReopenKeptEvent(const std::string& name, DWORD access,
                                            const ObjectCaller& caller) {
    std::int64_t id = 0;
    {
        auto held = g_heldEvents.Lock();
        const Machine* machine = &Machine::Current();
        auto it = std::find_if(held->begin(), held->end(), [&](const auto& entry) {
            return entry.first.first == machine && entry.second.holder == caller.process &&
                   entry.second.kept && entry.second.name == name;
        });
        if (it == held->end() || !MayUse(caller.identity, it->second.everyoneAccess, access))
            return std::nullopt;
        const KeptTicket ticket = *it->second.kept;
        it->second.kept.reset();
        if (!TakeBackHandle(ticket)) {
            if (it->second.open == 0) held->erase(it);
            return std::nullopt;
        }
        id = it->first.second;
        ++it->second.open;
    }
    if (OpenElsewhere(id, caller.process)) return id;
    {
        auto held = g_heldEvents.Lock();
        auto it = held->find({&Machine::Current(), id});
        if (it != held->end() && --it->second.open == 0) held->erase(it);
    }
    DropObjectHandle(id, caller.process);
    return std::nullopt;
}

}  // namespace

void SweepDeadHolders() {
    SqlDatabase& db = Db();
    const DeadHolders dead = FindDeadHolders(db);
    if (!dead.Any()) return;
    // The dead stay dead, so what was found outside the transaction still holds inside it.
    SqlTransaction t(db);
    DropDeadHolders(db, dead);
    t.Commit();
    WakeWaiters();
}

DWORD CreateOrOpenObject(const ObjectRequest& request, DWORD allAccess, const ObjectCaller& caller,
                         std::int64_t& id, bool& existed) {
    SqlDatabase& db = Db();
    NamesTransaction t(db);
    Found f;
    existed = !request.name.empty() && t.Find(request.name, f);
    if (existed) {
        DWORD error = CheckFound(f, request.kind, allAccess, caller.identity);
        if (error != ERROR_SUCCESS) return error;
        id = f.id;
    } else {
        bool owned = request.kind == ObjectKind::Mutex && request.initialState;
        auto ins = db.Prepare(
            "INSERT INTO objects(name, kind, manual_reset, signalled, owner_pid, owner_start, "
            "owner_tid, "
            "recursion, everyone_access, creator_user, creator_admin, creator_system) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (request.name.empty())
            ins->BindNull(1);
        else
            ins->Bind(1, request.name);
        ins->Bind(2, static_cast<std::int64_t>(request.kind))
            .Bind(3, request.manualReset ? 1 : 0)
            .Bind(4, request.kind == ObjectKind::Event && request.initialState ? 1 : 0);
        if (owned)
            ins->Bind(5, caller.process.pid)
                .Bind(6, caller.process.startTicks)
                .Bind(7, caller.thread);
        else
            ins->BindNull(5).BindNull(6).BindNull(7);
        ins->Bind(8, owned ? 1 : 0)
            .Bind(9, std::int64_t{request.everyoneAccess})
            .Bind(10, caller.identity.user)
            .Bind(11, caller.identity.admin ? 1 : 0)
            .Bind(12, caller.identity.localSystem ? 1 : 0)
            .Step();
        id = db.LastInsertId();
    }
    AddHandle(db, id, caller.process);
    t.Commit();
    if (request.kind == ObjectKind::Event && !request.name.empty())
        NoteEventOpened(id, request.name, existed ? f.everyoneAccess : request.everyoneAccess,
                        caller.process);
    return ERROR_SUCCESS;
}

DWORD OpenObject(ObjectKind kind, const std::string& name, DWORD access, const ObjectCaller& caller,
                 std::int64_t& id) {
    if (kind == ObjectKind::Event) {
        if (auto kept = ReopenKeptEvent(name, access, caller)) {
            id = *kept;
            return ERROR_SUCCESS;
        }
    }
    SqlDatabase& db = Db();
    NamesTransaction t(db);
    Found f;
    if (!t.Find(name, f)) return ERROR_FILE_NOT_FOUND;
    DWORD error = CheckFound(f, kind, access, caller.identity);
    if (error != ERROR_SUCCESS) return error;
    id = f.id;
    AddHandle(db, id, caller.process);
    t.Commit();
    if (kind == ObjectKind::Event) NoteEventOpened(id, name, f.everyoneAccess, caller.process);
    return ERROR_SUCCESS;
}

void CloseObjectHandle(std::int64_t id, const ProcessKey& process) {
    {
        auto held = g_heldEvents.Lock();
        auto it = held->find({&Machine::Current(), id});
        if (it != held->end() && it->second.holder == process && --it->second.open == 0 &&
            !it->second.kept) {
            KeptTicket ticket;
            if (KeepHandle(id, process, ticket)) {
                it->second.kept = ticket;
                return;
            }
            held->erase(it);
        }
    }
    DropObjectHandle(id, process);
}

void DropObjectHandle(std::int64_t id, const ProcessKey& process) {
    SqlDatabase& db = Db();
    SqlTransaction t(db);
    db.Prepare("UPDATE handles SET count = count - 1 WHERE object = ? AND pid = ? AND start = ?")
        ->Bind(1, id)
        .Bind(2, process.pid)
        .Bind(3, process.startTicks)
        .Step();
    db.Prepare("DELETE FROM handles WHERE object = ? AND count <= 0")->Bind(1, id).Step();
    db.Prepare(
          "DELETE FROM objects WHERE id = ? AND NOT EXISTS (SELECT 1 FROM handles WHERE object = "
          "?)")
        ->Bind(1, id)
        .Bind(2, id)
        .Step();
    const bool objectGone = db.Changes() > 0;
    t.Commit();
    // A handle dropped while others remain changes nothing a waiter waits for.
    if (objectGone) WakeWaiters();
}

void SetEventSignalled(std::int64_t id, bool signalled) {
    Db().Prepare("UPDATE objects SET signalled = ? WHERE id = ?")
        ->Bind(1, signalled ? 1 : 0)
        .Bind(2, id)
        .Step();
    if (signalled) WakeWaiters();
}

void PulseObjectEvent(std::int64_t id) {
    // Waiters that began before this pulse see the count move; an auto-reset event lets only one
    // of them take it.
    Db().Prepare(
            "UPDATE objects SET pulses = pulses + 1, pulse_taken = 0, signalled = 0 WHERE id = ?")
        ->Bind(1, id)
        .Step();
    WakeWaiters();
}

std::int64_t PulseCountOf(std::int64_t id) {
    auto q = Db().Prepare("SELECT pulses FROM objects WHERE id = ?");
    q->Bind(1, id);
    return q->Step() ? q->Int(0) : 0;
}

bool TryWaitObject(std::int64_t id, ObjectKind kind, std::int64_t pulsesAtStart,
                   const ObjectCaller& caller, DWORD& result) {
    SqlDatabase& db = Db();
    result = WAIT_OBJECT_0;
    if (kind == ObjectKind::Event) {
        bool signalled, manual, pulsed, taken;
        {
            // Finished before any write: a read left open would pin an old snapshot.
            auto q = db.Prepare(
                "SELECT signalled, manual_reset, pulses, pulse_taken FROM objects WHERE id = ?");
            q->Bind(1, id);
            if (!q->Step()) return Vanished(result);
            signalled = q->Int(0) != 0;
            manual = q->Int(1) != 0;
            pulsed = q->Int(2) > pulsesAtStart;
            taken = q->Int(3) != 0;
        }
        if (manual) return signalled || pulsed;
        // Auto-reset: exactly one waiter consumes the signal or the pulse.
        if (signalled) {
            db.Prepare("UPDATE objects SET signalled = 0 WHERE id = ? AND signalled = 1")
                ->Bind(1, id)
                .Step();
            if (db.Changes() == 1) return true;
        }
        if (pulsed && !taken) {
            db.Prepare(
                  "UPDATE objects SET pulse_taken = 1 WHERE id = ? AND pulse_taken = 0 AND pulses "
                  "> ?")
                ->Bind(1, id)
                .Bind(2, pulsesAtStart)
                .Step();
            if (db.Changes() == 1) return true;
        }
        return false;
    }
    auto seen = ReadMutex(db, id);
    if (!seen) return Vanished(result);
    if (seen->owned && !seen->OwnedBy(caller)) {
        if (IsThreadAlive(seen->owner, seen->ownerThread)) return HeldByAnother(*seen);
        SweepDeadHolders();  // the owner died: its mutex is abandoned to the next taker
    }
    SqlTransaction t(db);
    auto m = ReadMutex(db, id);
    if (!m) return Vanished(result);
    if (m->owned && !m->OwnedBy(caller)) return HeldByAnother(*m);
    if (m->owned) {
        db.Prepare("UPDATE objects SET recursion = recursion + 1 WHERE id = ?")->Bind(1, id).Step();
    } else {
        result = m->abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
        SetOwner(db, id, caller);
    }
    t.Commit();
    return true;
}

DWORD ReleaseObjectMutex(std::int64_t id, const ObjectCaller& caller) {
    SqlDatabase& db = Db();
    SqlTransaction t(db);
    auto m = ReadMutex(db, id);
    if (!m || !m->OwnedBy(caller)) return ERROR_NOT_OWNER;
    if (m->recursion > 1)
        db.Prepare("UPDATE objects SET recursion = recursion - 1 WHERE id = ?")->Bind(1, id).Step();
    else
        db.Prepare(
              "UPDATE objects SET owner_pid = NULL, owner_start = NULL, owner_tid = NULL, "
              "recursion = 0 "
              "WHERE id = ?")
            ->Bind(1, id)
            .Step();
    t.Commit();
    WakeWaiters();
    return ERROR_SUCCESS;
}

bool ObjectCreatorOf(std::int64_t id, Identity& creator) {
    auto q = Db().Prepare(
        "SELECT creator_user, creator_admin, creator_system FROM objects WHERE id = ?");
    q->Bind(1, id);
    if (!q->Step()) return false;
    creator.user = q->Text(0);
    creator.admin = q->Int(1) != 0;
    creator.localSystem = q->Int(2) != 0;
    return true;
}

}  // namespace nrv
