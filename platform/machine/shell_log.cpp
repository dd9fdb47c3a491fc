#include "platform/machine/shell_log.h"

#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/store_changes.h"

namespace nrv {
namespace {

// Texts are kept as the caller gave them, in the system code page.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS requests("
    " record INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time_us INTEGER NOT NULL,"
    " program TEXT NOT NULL,"
    " operation TEXT NOT NULL,"
    " file TEXT NOT NULL,"
    " parameters TEXT NOT NULL,"
    " directory TEXT NOT NULL,"
    " show INTEGER NOT NULL,"
    " result INTEGER NOT NULL,"
    " opened TEXT NOT NULL)";

SqlDatabase& Database() {
    return MachineDatabase("shell", kSchema);
}

const InitStepRegistrar kShellLog(53, "shell log",
                                  [](const MachineSetupOptions&) { CreateShellLog(); });

}  // namespace

void CreateShellLog() {
    Database();
}

std::int64_t AppendShellRequest(ShellRequest request) {
    auto& db = Database();
    SqlTransaction transaction(db);
    auto insert = db.Prepare(
        "INSERT INTO requests(time_us, program, operation, file, parameters, directory, show,"
        " result, opened) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert->Bind(1, MachineNowMicros())
        .Bind(2, request.program)
        .Bind(3, request.operation)
        .Bind(4, request.file)
        .Bind(5, request.parameters)
        .Bind(6, request.directory)
        .Bind(7, static_cast<std::int64_t>(request.show))
        .Bind(8, request.result)
        .Bind(9, request.opened);
    insert->Step();
    std::int64_t record = db.LastInsertId();
    transaction.Commit();
    NoteStoreChanged(kShellStore);
    return record;
}

std::vector<ShellRequest> ReadShellRequests(std::int64_t afterRecord, std::size_t limit) {
    auto select = Database().Prepare(
        "SELECT record, time_us, program, operation, file, parameters, directory, show, result,"
        " opened FROM requests WHERE record > ?1 ORDER BY record LIMIT ?2");
    select->Bind(1, afterRecord).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<ShellRequest> requests;
    while (select->Step()) {
        ShellRequest r;
        r.record = select->Int(0);
        r.timeMicros = select->Int(1);
        r.program = select->Text(2);
        r.operation = select->Text(3);
        r.file = select->Text(4);
        r.parameters = select->Text(5);
        r.directory = select->Text(6);
        r.show = static_cast<int>(select->Int(7));
        r.result = select->Int(8);
        r.opened = select->Text(9);
        requests.push_back(std::move(r));
    }
    return requests;
}

}  // namespace nrv
