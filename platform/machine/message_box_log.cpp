#include "platform/machine/message_box_log.h"

#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_db.h"

namespace nrv {
namespace {

// Texts are kept as the program gave them, in the system code page.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS boxes("
    " record INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time_us INTEGER NOT NULL,"
    " pid INTEGER NOT NULL,"
    " program TEXT NOT NULL,"
    " hwnd INTEGER NOT NULL,"
    " caption TEXT NOT NULL,"
    " text TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " answer INTEGER NOT NULL,"
    " answered_by TEXT NOT NULL)";

SqlDatabase& Database() {
    return MachineDatabase("messageboxes", kSchema);
}

}  // namespace

std::int64_t RecordMessageBoxShown(MessageBoxRecord box) {
    auto& db = Database();
    SqlTransaction transaction(db);
    auto insert = db.Prepare(
        "INSERT INTO boxes(time_us, pid, program, hwnd, caption, text, type, answer, answered_by)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert->Bind(1, MachineNowMicros())
        .Bind(2, static_cast<std::int64_t>(box.pid))
        .Bind(3, box.program)
        .Bind(4, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(box.window)))
        .Bind(5, box.caption)
        .Bind(6, box.text)
        .Bind(7, static_cast<std::int64_t>(box.type))
        .Bind(8, static_cast<std::int64_t>(box.answer))
        .Bind(9, box.answeredBy);
    insert->Step();
    std::int64_t record = db.LastInsertId();
    transaction.Commit();
    return record;
}

void RecordMessageBoxAnswer(std::int64_t record, int answer, const std::string& answeredBy) {
    auto update =
        Database().Prepare("UPDATE boxes SET answer = ?2, answered_by = ?3 WHERE record = ?1");
    update->Bind(1, record).Bind(2, static_cast<std::int64_t>(answer)).Bind(3, answeredBy);
    update->Step();
}

std::vector<MessageBoxRecord> ReadMessageBoxes() {
    auto select = Database().Prepare(
        "SELECT record, time_us, pid, program, hwnd, caption, text, type, answer, answered_by"
        " FROM boxes ORDER BY record");
    std::vector<MessageBoxRecord> boxes;
    while (select->Step()) {
        MessageBoxRecord b;
        b.record = select->Int(0);
        b.timeMicros = select->Int(1);
        b.pid = static_cast<DWORD>(select->Int(2));
        b.program = select->Text(3);
        b.window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(select->Int(4)));
        b.caption = select->Text(5);
        b.text = select->Text(6);
        b.type = static_cast<UINT>(select->Int(7));
        b.answer = static_cast<int>(select->Int(8));
        b.answeredBy = select->Text(9);
        boxes.push_back(std::move(b));
    }
    return boxes;
}

}  // namespace nrv
