#include "platform/machine/notification_area.h"

#include "platform/machine/desktop_db.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/screen_changes.h"

namespace nrv::tray {
namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS icons(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, owner INTEGER NOT NULL, id INTEGER NOT NULL,
  pid INTEGER NOT NULL, callback INTEGER NOT NULL, icon INTEGER NOT NULL, tip TEXT NOT NULL,
  UNIQUE(owner, id));
)";

SqlDatabase& Db() {
    return MachineDatabase("tray", kSchema);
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
        "INSERT OR IGNORE INTO icons(owner, id, pid, callback, icon, tip) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    add->Bind(1, Key(icon.owner))
        .Bind(2, static_cast<std::int64_t>(icon.id))
        .Bind(3, static_cast<std::int64_t>(icon.pid))
        .Bind(4, static_cast<std::int64_t>(icon.callbackMessage))
        .Bind(5, static_cast<std::int64_t>(icon.icon))
        .Bind(6, icon.tip);
    add->Step();
    NoteScreenChange();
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
    NoteScreenChange();
    return Db().Changes() == 1;
}

bool DeleteIcon(HWND owner, UINT id) {
    auto del = Db().Prepare("DELETE FROM icons WHERE owner = ?1 AND id = ?2");
    del->Bind(1, Key(owner)).Bind(2, static_cast<std::int64_t>(id));
    del->Step();
    std::error_code ec;
    std::filesystem::remove(IconPictureFile(owner, id), ec);
    NoteScreenChange();
    return Db().Changes() == 1;
}

std::vector<NotifyIcon> Icons() {
    std::vector<NotifyIcon> icons;
    std::vector<DWORD> dead;
    auto q = Db().Prepare("SELECT owner, id, pid, callback, icon, tip FROM icons ORDER BY seq");
    while (q->Step()) {
        NotifyIcon icon;
        icon.owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(q->Int(0)));
        icon.id = static_cast<UINT>(q->Int(1));
        icon.pid = static_cast<DWORD>(q->Int(2));
        icon.callbackMessage = static_cast<UINT>(q->Int(3));
        icon.icon = static_cast<std::uintptr_t>(q->Int(4));
        icon.tip = q->Text(5);
        if (desktop::ProcessAlive(icon.pid)) {
            icons.push_back(icon);
        } else {
            dead.push_back(icon.pid);
        }
    }
    for (DWORD pid : dead) {
        auto drop = Db().Prepare("DELETE FROM icons WHERE pid = ?1");
        drop->Bind(1, static_cast<std::int64_t>(pid));
        drop->Step();
        NoteScreenChange();
    }
    return icons;
}

std::filesystem::path IconPictureFile(HWND owner, UINT id) {
    return Machine::Current().StateDir() / "tray" /
           (std::to_string(Key(owner)) + "-" + std::to_string(id) + ".png");
}

void ForgetAllIcons() {
    Db().Exec("DELETE FROM icons");
    NoteScreenChange();
}

}  // namespace nrv::tray
