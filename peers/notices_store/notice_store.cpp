#include "peers/notices_store/notice_store.h"

#include "platform/machine/machine.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/store_changes.h"

namespace nrvpeer {
namespace {

// AUTOINCREMENT keeps record numbers from ever being given twice, so a reader that remembers the
// last number it printed never skips or repeats one. Writers are serialised by the database, so
// numbers become visible in order.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS notices("
    " record INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time_us INTEGER NOT NULL,"
    " channel TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " value INTEGER NOT NULL,"
    " text TEXT);"
    // What the SNMP agent's pushes to Alertmanager came to, counted by outcome.
    "CREATE TABLE IF NOT EXISTS pushes(outcome TEXT PRIMARY KEY, count INTEGER NOT NULL)";

nrv::SqlDatabase& Database() {
    return nrv::MachineDatabase("notices", kSchema);
}

}  // namespace

void CreateNoticeRecord() {
    Database();
}

void CountPushes(const std::string& outcome, std::int64_t count) {
    auto& db = Database();
    nrv::SqlTransaction transaction(db);
    auto add = db.Prepare(
        "INSERT INTO pushes(outcome, count) VALUES(?1, ?2)"
        " ON CONFLICT(outcome) DO UPDATE SET count = count + ?2");
    add->Bind(1, outcome).Bind(2, count);
    add->Step();
    transaction.Commit();
}

std::map<std::string, std::int64_t> ReadPushCounts() {
    auto select = Database().Prepare("SELECT outcome, count FROM pushes");
    std::map<std::string, std::int64_t> counts;
    while (select->Step()) counts[select->Text(0)] = select->Int(1);
    return counts;
}

std::int64_t AppendNotice(const Notice& notice) {
    auto& db = Database();
    auto insert = db.Prepare(
        "INSERT INTO notices(time_us, channel, type, value, text) VALUES(?1, ?2, ?3, ?4, ?5)");
    insert->Bind(1, notice.timeMicros)
        .Bind(2, std::string(NoticeChannelName(notice.channel)))
        .Bind(3, static_cast<std::int64_t>(notice.type))
        // The database keeps 64-bit signed integers; the value's bits go in unchanged.
        .Bind(4, static_cast<std::int64_t>(notice.value));
    if (notice.text)
        insert->Bind(5, *notice.text);
    else
        insert->BindNull(5);
    insert->Step();
    const std::int64_t record = db.LastInsertId();
    nrv::NoteStoreChanged(nrv::kNoticesStore);
    return record;
}

std::vector<Notice> ReadNotices(std::int64_t afterRecord, std::size_t limit) {
    auto select = Database().Prepare(
        "SELECT record, time_us, channel, type, value, text FROM notices"
        " WHERE record > ?1 ORDER BY record LIMIT ?2");
    select->Bind(1, afterRecord).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<Notice> notices;
    while (select->Step()) {
        Notice n;
        n.record = select->Int(0);
        n.timeMicros = select->Int(1);
        if (!ParseNoticeChannel(select->Text(2), n.channel))
            throw nrv::MachineError("damaged notice record " + std::to_string(n.record) +
                                    ": unknown channel '" + select->Text(2) + "'");
        n.type = static_cast<std::uint32_t>(select->Int(3));
        n.value = static_cast<std::uint64_t>(select->Int(4));
        if (!select->IsNull(5)) n.text = select->Text(5);
        notices.push_back(std::move(n));
    }
    return notices;
}

}  // namespace nrvpeer
