#include "platform/machine/event_log_store.h"

#include "platform/base/case_fold.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"
#include "platform/machine/store_changes.h"

namespace nrv {
namespace {

// One table for all logs, keyed by the folded log name and the record number. A record number is
// the log's highest plus one, taken inside the writing transaction, so writers of several
// processes never share a number and a reader sees the numbers of a log without gaps. Strings
// are stored together, each followed by its zero, as the system's own records hold them.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    " log_key TEXT NOT NULL,"
    " record INTEGER NOT NULL,"
    " log TEXT NOT NULL,"
    " time_us INTEGER NOT NULL,"
    " source TEXT NOT NULL,"
    " computer TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " category INTEGER NOT NULL,"
    " event_id INTEGER NOT NULL,"
    " user_sid BLOB NOT NULL,"
    " string_count INTEGER NOT NULL,"
    " strings BLOB NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(log_key, record)) WITHOUT ROWID;"
    // Logs were once keyed by their names in lower case; a log name begins with a letter.
    "UPDATE events SET log_key = upper(log_key) WHERE log_key >= 'a' AND log_key < '{';"
    // Where the host's copies of the entries went (machines made with --journal).
    "CREATE TABLE IF NOT EXISTS journal_copies(route TEXT PRIMARY KEY, count INTEGER NOT NULL)";

SqlDatabase& Database() {
    return MachineDatabase("eventlog", kSchema);
}

std::vector<BYTE> PackStrings(const std::vector<std::string>& strings) {
    std::vector<BYTE> packed;
    for (const auto& s : strings) {
        packed.insert(packed.end(), s.begin(), s.end());
        packed.push_back(0);
    }
    return packed;
}

std::vector<std::string> UnpackStrings(const std::vector<unsigned char>& packed, std::int64_t count,
                                       std::int64_t record) {
    std::vector<std::string> strings;
    std::size_t at = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        std::size_t end = at;
        while (end < packed.size() && packed[end] != 0) ++end;
        if (end == packed.size())
            throw MachineError("damaged event log record " + std::to_string(record) +
                                   ": its strings are cut short",
                               Failure::StoreDamaged);
        strings.emplace_back(packed.begin() + static_cast<std::ptrdiff_t>(at),
                             packed.begin() + static_cast<std::ptrdiff_t>(end));
        at = end + 1;
    }
    return strings;
}

const InitStepRegistrar kEventLogStoreStep(52, "event log", [](const MachineSetupOptions&) {
    CreateEventLogStore();
});

}  // namespace

void CreateEventLogStore() {
    Database();
}

std::int64_t AppendEventLogEntry(EventLogEntry entry) {
    auto& db = Database();
    std::vector<BYTE> strings = PackStrings(entry.strings);
    SqlTransaction transaction(db);
    auto next = db.Prepare("SELECT COALESCE(MAX(record), 0) + 1 FROM events WHERE log_key = ?1");
    next->Bind(1, FoldCase(entry.log));
    next->Step();
    entry.record = next->Int(0);
    // Taken inside the transaction, so times grow with the record numbers.
    entry.timeMicros = MachineNowMicros();
    auto insert = db.Prepare(
        "INSERT INTO events(log_key, record, log, time_us, source, computer, type, category,"
        " event_id, user_sid, string_count, strings, data)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    insert->Bind(1, FoldCase(entry.log))
        .Bind(2, entry.record)
        .Bind(3, entry.log)
        .Bind(4, entry.timeMicros)
        .Bind(5, entry.source)
        .Bind(6, entry.computer)
        .Bind(7, static_cast<std::int64_t>(entry.type))
        .Bind(8, static_cast<std::int64_t>(entry.category))
        .Bind(9, static_cast<std::int64_t>(entry.eventId))
        .BindBlob(10, entry.userSid.data(), entry.userSid.size())
        .Bind(11, static_cast<std::int64_t>(entry.strings.size()))
        .BindBlob(12, strings.data(), strings.size())
        .BindBlob(13, entry.data.data(), entry.data.size());
    insert->Step();
    transaction.Commit();
    NoteStoreChanged(kEventLogStore);
    return entry.record;
}

void CountJournalCopy(const std::string& route) {
    auto& db = Database();
    SqlTransaction transaction(db);
    auto count = db.Prepare(
        "INSERT INTO journal_copies(route, count) VALUES(?1, 1)"
        " ON CONFLICT(route) DO UPDATE SET count = count + 1");
    count->Bind(1, route);
    count->Step();
    transaction.Commit();
}

std::map<std::string, std::int64_t> JournalCopyCounts() {
    auto select = Database().Prepare("SELECT route, count FROM journal_copies");
    std::map<std::string, std::int64_t> counts;
    while (select->Step()) counts[select->Text(0)] = select->Int(1);
    return counts;
}

std::vector<EventLogEntry> ReadEventLogEntries(const std::string& log, std::int64_t afterRecord,
                                               std::size_t limit) {
    auto select = Database().Prepare(
        "SELECT record, log, time_us, source, computer, type, category, event_id, user_sid,"
        " string_count, strings, data FROM events WHERE log_key = ?1 AND record > ?2"
        " ORDER BY record LIMIT ?3");
    select->Bind(1, FoldCase(log)).Bind(2, afterRecord).Bind(3, static_cast<std::int64_t>(limit));
    std::vector<EventLogEntry> entries;
    while (select->Step()) {
        EventLogEntry e;
        e.record = select->Int(0);
        e.log = select->Text(1);
        e.timeMicros = select->Int(2);
        e.source = select->Text(3);
        e.computer = select->Text(4);
        e.type = static_cast<WORD>(select->Int(5));
        e.category = static_cast<WORD>(select->Int(6));
        e.eventId = static_cast<DWORD>(select->Int(7));
        auto sid = select->Blob(8);
        e.userSid.assign(sid.begin(), sid.end());
        e.strings = UnpackStrings(select->Blob(10), select->Int(9), e.record);
        auto data = select->Blob(11);
        e.data.assign(data.begin(), data.end());
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace nrv
