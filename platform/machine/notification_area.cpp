#include "platform/machine/notification_area.h"

#include <atomic>
#include <filesystem>
#include <optional>

#include "platform/base/guarded.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/process_identity.h"
#include "platform/machine/screen_changes.h"
#include "platform/machine/shared_record.h"

namespace nrv::tray {
namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS icons(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, owner INTEGER NOT NULL, id INTEGER NOT NULL,
  pid INTEGER NOT NULL, callback INTEGER NOT NULL, icon INTEGER NOT NULL, tip TEXT NOT NULL,
  process_start INTEGER NOT NULL DEFAULT 0, UNIQUE(owner, id));
)";

// An area made before icons carried their process's start time gets the column; its icons
// (start time 0) then name no live process and go on the first read.
void Upgrade(SqlDatabase& db) {
    AddColumnIfMissing(db, "icons", "process_start", "INTEGER NOT NULL DEFAULT 0");
}

SqlDatabase& Db() {
    return MachineDatabase("tray", kSchema, Upgrade);
}

std::int64_t Key(HWND hwnd) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
}

// The word that moves after every change of the area, in the machine's mapped state, so that
// whoever keeps a picture of the area (a display, a program's own re-add) needs no database read
// to learn that nothing changed.
struct ChangesRecord {
    std::atomic<std::uint32_t> changes;
};
SharedRecord<ChangesRecord> g_changes("tray-changed", [](void*) {});

void Changed() {
    BumpFutexWord(AreaChanges());
    NoteScreenChange();  // the taskbars that show the area draw it again
}

// The icon this process last found already there, and the area's word at that look: while the
// word stays, the icon is there still and adding it again is refused without a look.
struct PresentIcon {
    const Machine* machine;
    HWND owner;
    UINT id;
    std::uint32_t word;
};
Guarded<std::optional<PresentIcon>> g_present;

bool KnownPresent(const NotifyIcon& icon, std::uint32_t word) {
    return g_present.With([&](const std::optional<PresentIcon>& p) {
        return p && p->machine == &Machine::Current() && p->owner == icon.owner &&
               p->id == icon.id && p->word == word;
    });
}

}  // namespace

FutexWord AreaChanges() {
    return FutexWord{&g_changes.Of(Machine::Current()).changes, true};
}

bool AddIcon(const NotifyIcon& icon) {
    // Programs add their icon again and again (so it comes back after a taskbar restart): an icon
    // that is there already is found by a read, without a write, and while the area has not
    // changed since that read, without the read.
    const std::uint32_t word = Watch(AreaChanges()).seen;
    if (KnownPresent(icon, word)) return false;
    auto there = Db().Prepare("SELECT 1 FROM icons WHERE owner = ?1 AND id = ?2");
    there->Bind(1, Key(icon.owner)).Bind(2, static_cast<std::int64_t>(icon.id));
    if (there->Step()) {
        *g_present.Lock() = PresentIcon{&Machine::Current(), icon.owner, icon.id, word};
        return false;
    }
    auto add = Db().Prepare(
        "INSERT OR IGNORE INTO icons(owner, id, pid, callback, icon, tip, process_start) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    add->Bind(1, Key(icon.owner))
        .Bind(2, static_cast<std::int64_t>(icon.id))
        .Bind(3, static_cast<std::int64_t>(icon.pid))
        .Bind(4, static_cast<std::int64_t>(icon.callbackMessage))
        .Bind(5, static_cast<std::int64_t>(icon.icon))
        .Bind(6, icon.tip)
        .Bind(7, icon.processStart);
    add->Step();
    const bool added = Db().Changes() == 1;
    if (added) Changed();
    return added;
}

bool ModifyIcon(const NotifyIcon& icon, UINT fields) {
    auto change = Db().Prepare(
        "UPDATE icons SET callback = CASE WHEN ?3 THEN ?4 ELSE callback END, "
        "icon = CASE WHEN ?5 THEN ?6 ELSE icon END, tip = CASE WHEN ?7 THEN ?8 ELSE tip END "
        "WHERE owner = ?1 AND id = ?2");
    change->Bind(1, Key(icon.owner))
        .Bind(2, static_cast<std::int64_t>(icon.id))
        .Bind(3, static_cast<std::int64_t>((fields & 0x1) != 0))
        .Bind(4, static_cast<std::int64_t>(icon.callbackMessage))
        .Bind(5, static_cast<std::int64_t>((fields & 0x2) != 0))
        .Bind(6, static_cast<std::int64_t>(icon.icon))
        .Bind(7, static_cast<std::int64_t>((fields & 0x4) != 0))
        .Bind(8, icon.tip);
    change->Step();
    const bool changed = Db().Changes() == 1;
    if (changed) Changed();
    return changed;
}

bool DeleteIcon(HWND owner, UINT id) {
    auto del = Db().Prepare("DELETE FROM icons WHERE owner = ?1 AND id = ?2");
    del->Bind(1, Key(owner)).Bind(2, static_cast<std::int64_t>(id));
    del->Step();
    const bool deleted = Db().Changes() == 1;
    std::error_code ec;
    std::filesystem::remove(IconPictureFile(owner, id), ec);
    if (deleted) Changed();
    return deleted;
}

std::vector<NotifyIcon> Icons() {
    std::vector<NotifyIcon> icons;
    std::vector<ProcessKey> dead;
    auto q = Db().Prepare(
        "SELECT owner, id, pid, callback, icon, tip, process_start FROM icons ORDER BY seq");
    while (q->Step()) {
        NotifyIcon icon;
        icon.owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(q->Int(0)));
        icon.id = static_cast<UINT>(q->Int(1));
        icon.pid = static_cast<DWORD>(q->Int(2));
        icon.callbackMessage = static_cast<UINT>(q->Int(3));
        icon.icon = static_cast<std::uintptr_t>(q->Int(4));
        icon.tip = q->Text(5);
        icon.processStart = q->Int(6);
        ProcessKey owner{static_cast<int>(icon.pid), icon.processStart};
        if (IsProcessAlive(owner)) {
            icons.push_back(icon);
        } else {
            dead.push_back(owner);
        }
    }
    for (const ProcessKey& owner : dead) {
        auto drop = Db().Prepare("DELETE FROM icons WHERE pid = ?1 AND process_start = ?2");
        drop->Bind(1, static_cast<std::int64_t>(owner.pid)).Bind(2, owner.startTicks);
        drop->Step();
    }
    if (!dead.empty()) Changed();
    return icons;
}

std::filesystem::path IconPictureFile(HWND owner, UINT id) {
    return Machine::Current().StateDir() / "tray" /
           (std::to_string(Key(owner)) + "-" + std::to_string(id) + ".pam");
}

void ForgetAllIcons() {
    Db().Exec("DELETE FROM icons");
    Changed();
}

}  // namespace nrv::tray
