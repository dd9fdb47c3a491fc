#include "platform/machine/notification_area.h"

#include "platform/machine/machine_db.h"
#include "platform/machine/process_identity.h"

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

}  // namespace

bool AddIcon(const NotifyIcon& icon) {
    // Programs add their icon again and again (so it comes back after a taskbar restart): an icon
    // that is there already is found by a read, without a write.
    auto there = Db().Prepare("SELECT 1 FROM icons WHERE owner = ?1 AND id = ?2");
    there->Bind(1, Key(icon.owner)).Bind(2, static_cast<std::int64_t>(icon.id));
    if (there->Step()) return false;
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
    return Db().Changes() == 1;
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
    return Db().Changes() == 1;
}

bool DeleteIcon(HWND owner, UINT id) {
    auto del = Db().Prepare("DELETE FROM icons WHERE owner = ?1 AND id = ?2");
    del->Bind(1, Key(owner)).Bind(2, static_cast<std::int64_t>(id));
    del->Step();
    return Db().Changes() == 1;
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
    return icons;
}

void ForgetAllIcons() {
    Db().Exec("DELETE FROM icons");
}

}  // namespace nrv::tray
