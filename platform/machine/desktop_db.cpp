#include "platform/machine/desktop_db.h"

#include <map>
#include <mutex>

#include "platform/base/case_fold.h"
#include "platform/include/handles.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/process_identity.h"
#include "platform/machine/screen_changes.h"

namespace nrv::desktop {
namespace {

constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;
constexpr std::uintptr_t kFirstWindowHandle = 0x00010000;
constexpr std::int64_t kHandleBlock = 64;

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS registered_messages(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, folded TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS desktop_windows(
  hwnd INTEGER PRIMARY KEY, pid INTEGER NOT NULL, tid INTEGER NOT NULL, endpoint TEXT NOT NULL,
  class TEXT NOT NULL, title TEXT NOT NULL, visible INTEGER NOT NULL, topmost INTEGER NOT NULL,
  z INTEGER NOT NULL, owner INTEGER NOT NULL, disabled INTEGER NOT NULL,
  caption INTEGER NOT NULL, process_start INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
)";

// A desktop made before windows carried their process's start time gets the column; its rows
// (start time 0) then name no live process and go on their first read.
void Upgrade(SqlDatabase& db) {
    AddColumnIfMissing(db, "desktop_windows", "process_start", "INTEGER NOT NULL DEFAULT 0");
}

SqlDatabase& Db() {
    return MachineDatabase("desktop", kSchema, Upgrade);
}

// Adds `step` to a counter and returns its new value; the caller holds a transaction.
std::int64_t BumpCounter(SqlDatabase& db, const char* name, std::int64_t step) {
    auto up = db.Prepare(
        "INSERT INTO counters(name, value) VALUES(?1, ?2) "
        "ON CONFLICT(name) DO UPDATE SET value = value + ?2 RETURNING value");
    up->Bind(1, std::string(name)).Bind(2, step);
    up->Step();
    return up->Int(0);
}

std::int64_t ReadCounter(SqlDatabase& db, const char* name) {
    auto q = db.Prepare("SELECT value FROM counters WHERE name = ?1");
    q->Bind(1, std::string(name));
    return q->Step() ? q->Int(0) : 0;
}

std::int64_t Key(HWND hwnd) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
}

// Registered numbers never change for the life of a machine, so each process keeps what it saw.
struct MessageCache {
    std::mutex lock;
    std::string root;
    std::map<std::string, UINT> byName;
    std::map<UINT, std::string> byNumber;

    void SelectMachine() {
        auto current = Machine::Current().Root().string();
        if (current != root) {
            byName.clear();
            byNumber.clear();
            root = current;
        }
    }
};
MessageCache& Cache() {
    static auto* cache = new MessageCache;  // lives as long as the process, threads may use it late
    return *cache;
}

struct HandleBlock {
    std::mutex lock;
    std::string root;
    std::int64_t next = 0;
    std::int64_t end = 0;
};
HandleBlock& Handles() {
    static auto* block = new HandleBlock;
    return *block;
}

TopLevelWindow ReadRow(const SqlStatement& q) {
    TopLevelWindow w;
    w.hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(q.Int(0)));
    w.pid = static_cast<DWORD>(q.Int(1));
    w.tid = static_cast<DWORD>(q.Int(2));
    w.endpoint = q.Text(3);
    w.className = q.Text(4);
    w.title = q.Text(5);
    w.visible = q.Int(6) != 0;
    w.topmost = q.Int(7) != 0;
    w.owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(q.Int(8)));
    w.disabled = q.Int(9) != 0;
    w.caption = q.Int(10) != 0;
    w.processStart = q.Int(11);
    return w;
}

bool Alive(const TopLevelWindow& w) {
    return IsProcessAlive(ProcessKey{static_cast<int>(w.pid), w.processStart});
}

constexpr const char* kColumns =
    "hwnd, pid, tid, endpoint, class, title, visible, topmost, owner, disabled, caption, "
    "process_start";

// Moves a window to the top of the Z order, into or out of the top-most band when told; the
// caller holds a transaction.
void Raise(SqlDatabase& db, HWND hwnd, std::optional<bool> topmost) {
    std::int64_t z = BumpCounter(db, "z order", 1);
    auto up = db.Prepare(
        "UPDATE desktop_windows SET z = ?2, topmost = COALESCE(?3, topmost) WHERE hwnd = ?1");
    up->Bind(1, Key(hwnd)).Bind(2, z);
    if (topmost)
        up->Bind(3, *topmost ? 1 : 0);
    else
        up->BindNull(3);
    up->Step();
}

}  // namespace

UINT RegisterMessageName(const std::string& name) {
    if (name.empty() || name.size() > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folded = FoldCase(name);
    MessageCache& cache = Cache();
    {
        std::lock_guard lock(cache.lock);
        cache.SelectMachine();
        auto it = cache.byName.find(folded);
        if (it != cache.byName.end()) return it->second;
    }
    SqlDatabase& db = Db();
    SqlTransaction tx(db);
    auto find = db.Prepare("SELECT id, name FROM registered_messages WHERE folded = ?1");
    find->Bind(1, folded);
    UINT id = 0;
    std::string first = name;
    if (find->Step()) {
        id = static_cast<UINT>(find->Int(0));
        first = find->Text(1);
    } else {
        auto top = db.Prepare("SELECT MAX(id) FROM registered_messages");
        top->Step();
        std::int64_t next = top->IsNull(0) ? kFirstRegisteredMessage : top->Int(0) + 1;
        if (next > kLastRegisteredMessage) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        auto add =
            db.Prepare("INSERT INTO registered_messages(id, name, folded) VALUES(?1, ?2, ?3)");
        add->Bind(1, next).Bind(2, name).Bind(3, folded);
        add->Step();
        id = static_cast<UINT>(next);
    }
    tx.Commit();
    std::lock_guard lock(cache.lock);
    cache.SelectMachine();
    cache.byName[folded] = id;
    cache.byNumber[id] = first;
    return id;
}

bool RegisteredMessageName(UINT message, std::string& name) {
    if (message < kFirstRegisteredMessage || message > kLastRegisteredMessage) return false;
    MessageCache& cache = Cache();
    {
        std::lock_guard lock(cache.lock);
        cache.SelectMachine();
        auto it = cache.byNumber.find(message);
        if (it != cache.byNumber.end()) {
            name = it->second;
            return true;
        }
    }
    auto q = Db().Prepare("SELECT name FROM registered_messages WHERE id = ?1");
    q->Bind(1, static_cast<std::int64_t>(message));
    if (!q->Step()) return false;
    name = q->Text(0);
    std::lock_guard lock(cache.lock);
    cache.byNumber[message] = name;
    return true;
}

HWND AllocateWindowHandle() {
    HandleBlock& block = Handles();
    std::lock_guard lock(block.lock);
    auto root = Machine::Current().Root().string();
    if (root != block.root || block.next >= block.end) {
        SqlDatabase& db = Db();
        SqlTransaction tx(db);
        block.end = BumpCounter(db, "window handles", kHandleBlock);
        tx.Commit();
        block.next = block.end - kHandleBlock;
        block.root = root;
    }
    std::int64_t n = block.next++;
    return reinterpret_cast<HWND>(kFirstWindowHandle + static_cast<std::uintptr_t>(n) * 2);
}

void AddTopLevel(const TopLevelWindow& w) {
    SqlDatabase& db = Db();
    SqlTransaction tx(db);
    std::int64_t z = BumpCounter(db, "z order", 1);
    auto add = db.Prepare(
        "INSERT OR REPLACE INTO desktop_windows(hwnd, pid, tid, endpoint, class, title, visible, "
        "topmost, z, owner, disabled, caption, process_start) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, "
        "?8, ?9, ?10, ?11, ?12, ?13)");
    add->Bind(1, Key(w.hwnd))
        .Bind(2, static_cast<std::int64_t>(w.pid))
        .Bind(3, static_cast<std::int64_t>(w.tid))
        .Bind(4, w.endpoint)
        .Bind(5, w.className)
        .Bind(6, w.title)
        .Bind(7, w.visible ? 1 : 0)
        .Bind(8, w.topmost ? 1 : 0)
        .Bind(9, z)
        .Bind(10, Key(w.owner))
        .Bind(11, w.disabled ? 1 : 0)
        .Bind(12, w.caption ? 1 : 0)
        .Bind(13, w.processStart);
    add->Step();
    tx.Commit();
    NoteScreenChange();
}

void RemoveTopLevel(HWND hwnd) {
    SqlDatabase& db = Db();
    auto del = db.Prepare("DELETE FROM desktop_windows WHERE hwnd = ?1");
    del->Bind(1, Key(hwnd));
    del->Step();
    NoteScreenChange();
}

void SetTopLevelFacts(HWND hwnd, const TopLevelFacts& facts) {
    auto up = Db().Prepare(
        "UPDATE desktop_windows SET title = ?2, visible = ?3, disabled = ?4, caption = ?5 "
        "WHERE hwnd = ?1");
    up->Bind(1, Key(hwnd))
        .Bind(2, facts.title)
        .Bind(3, facts.visible ? 1 : 0)
        .Bind(4, facts.disabled ? 1 : 0)
        .Bind(5, facts.caption ? 1 : 0);
    up->Step();
    NoteScreenChange();
}

void RaiseTopLevel(HWND hwnd, std::optional<bool> topmost) {
    SqlDatabase& db = Db();
    SqlTransaction tx(db);
    Raise(db, hwnd, topmost);
    tx.Commit();
    NoteScreenChange();
}

void RaiseTopLevels(const std::vector<std::pair<HWND, bool>>& bottomToTop) {
    SqlDatabase& db = Db();
    SqlTransaction tx(db);
    for (const auto& [hwnd, topmost] : bottomToTop) Raise(db, hwnd, topmost);
    tx.Commit();
    NoteScreenChange();
}

void LowerTopLevel(HWND hwnd) {
    auto up = Db().Prepare(
        "UPDATE desktop_windows SET z = (SELECT MIN(z) - 1 FROM desktop_windows) WHERE hwnd = "
        "?1");
    up->Bind(1, Key(hwnd));
    up->Step();
    NoteScreenChange();
}

std::vector<TopLevelWindow> TopLevelWindows() {
    SqlDatabase& db = Db();
    std::vector<TopLevelWindow> all;
    {
        auto q = db.Prepare(std::string("SELECT ") + kColumns +
                            " FROM desktop_windows ORDER BY topmost DESC, z DESC");
        while (q->Step()) all.push_back(ReadRow(*q));
    }
    std::map<std::pair<DWORD, std::int64_t>, bool> alive;  // by process: pid and start time
    std::vector<TopLevelWindow> live;
    for (auto& w : all) {
        auto it = alive.find({w.pid, w.processStart});
        if (it == alive.end()) it = alive.emplace(std::pair{w.pid, w.processStart}, Alive(w)).first;
        if (it->second) live.push_back(std::move(w));
    }
    for (const auto& [process, isAlive] : alive)
        if (!isAlive) DropProcess(process.first, process.second);
    return live;
}

std::optional<TopLevelWindow> FindTopLevel(HWND hwnd) {
    auto q =
        Db().Prepare(std::string("SELECT ") + kColumns + " FROM desktop_windows WHERE hwnd = ?1");
    q->Bind(1, Key(hwnd));
    if (!q->Step()) return std::nullopt;
    TopLevelWindow w = ReadRow(*q);
    if (!Alive(w)) {
        DropProcess(w.pid, w.processStart);
        return std::nullopt;
    }
    return w;
}

void RemoveThreadWindows(DWORD pid, DWORD tid) {
    // Not the thread's cached connection: its thread-local state may be half gone by now.
    SqlDatabase db(Machine::Current().DatabasePath("desktop").string());
    auto del = db.Prepare("DELETE FROM desktop_windows WHERE pid = ?1 AND tid = ?2");
    del->Bind(1, static_cast<std::int64_t>(pid)).Bind(2, static_cast<std::int64_t>(tid));
    del->Step();
    NoteScreenChange();
}

void DropProcess(DWORD pid, std::int64_t processStart) {
    auto del = Db().Prepare("DELETE FROM desktop_windows WHERE pid = ?1 AND process_start = ?2");
    del->Bind(1, static_cast<std::int64_t>(pid)).Bind(2, processStart);
    del->Step();
    NoteScreenChange();
}

const TopLevelWindow* TakingInputFor(HWND window, const std::vector<TopLevelWindow>& all) {
    std::map<HWND, HWND> ownerOf;
    for (const auto& w : all) ownerOf[w.hwnd] = w.owner;
    for (const auto& w : all) {
        if (!w.visible || w.disabled) continue;
        for (HWND up = w.owner; up; up = ownerOf.count(up) ? ownerOf[up] : nullptr)
            if (up == window) return &w;
    }
    return nullptr;
}

void SetForeground(HWND hwnd) {
    SqlDatabase& db = Db();
    SqlTransaction tx(db);
    auto up = db.Prepare(
        "INSERT INTO counters(name, value) VALUES('foreground', ?1) "
        "ON CONFLICT(name) DO UPDATE SET value = ?1");
    up->Bind(1, Key(hwnd));
    up->Step();
    tx.Commit();
    NoteScreenChange();
}

HWND Foreground() {
    auto hwnd =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(ReadCounter(Db(), "foreground")));
    if (!hwnd || !FindTopLevel(hwnd)) return nullptr;
    return hwnd;
}

}  // namespace nrv::desktop
