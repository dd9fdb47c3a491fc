#include "platform/machine/process_table.h"

#include "platform/machine/machine_db.h"

namespace nrv {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS processes(
  pid INTEGER NOT NULL,
  start INTEGER NOT NULL,
  image TEXT NOT NULL,
  command_line TEXT NOT NULL,
  user TEXT NOT NULL,
  local_system INTEGER NOT NULL,
  started INTEGER NOT NULL,
  PRIMARY KEY(pid, start));
)";

SqlDatabase& Db() {
    return MachineDatabase("processes", kSchema);
}

}  // namespace

void RecordMachineProcess(const MachineProcess& p) {
    Db().Prepare("INSERT OR REPLACE INTO processes VALUES(?, ?, ?, ?, ?, ?, ?)")
        ->Bind(1, p.key.pid)
        .Bind(2, p.key.startTicks)
        .Bind(3, p.imagePath)
        .Bind(4, p.commandLine)
        .Bind(5, p.user)
        .Bind(6, p.localSystem ? 1 : 0)
        .Bind(7, p.startedMicros)
        .Step();
}

std::vector<MachineProcess> ListMachineProcesses() {
    std::vector<MachineProcess> live, dead;
    {
        auto q = Db().Prepare(
            "SELECT pid, start, image, command_line, user, local_system, started FROM processes "
            "ORDER BY started, pid");
        while (q->Step()) {
            MachineProcess p;
            p.key = ProcessKey{static_cast<int>(q->Int(0)), q->Int(1)};
            p.imagePath = q->Text(2);
            p.commandLine = q->Text(3);
            p.user = q->Text(4);
            p.localSystem = q->Int(5) != 0;
            p.startedMicros = q->Int(6);
            (IsProcessAlive(p.key) ? live : dead).push_back(std::move(p));
        }
    }
    for (const auto& p : dead) ForgetMachineProcess(p.key);
    return live;
}

void ForgetMachineProcess(const ProcessKey& key) {
    Db().Prepare("DELETE FROM processes WHERE pid = ? AND start = ?")
        ->Bind(1, key.pid)
        .Bind(2, key.startTicks)
        .Step();
}

}  // namespace nrv
