// The machine's event logs: the machine database "eventlog", appended to by ReportEvent in every
// process and read in order by the tools. Each log numbers its records from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

struct EventLogEntry {
    std::string log;              // the log's key as spelled when written
    std::int64_t record = 0;      // 1, 2, ... within its log
    std::int64_t timeMicros = 0;  // machine time written, microseconds since 1970 UTC
    std::string source;
    std::string computer;
    WORD type = 0;
    WORD category = 0;
    DWORD eventId = 0;
    std::vector<BYTE> userSid;         // the binary SID, empty when none was given
    std::vector<std::string> strings;  // insertion strings, Windows-1252
    std::vector<BYTE> data;
};

// Creates the machine's event log database, empty, if it is not there yet (run when the machine
// is made, so that processes writing at once never race to create it). Throws MachineError.
void CreateEventLogStore();

// Appends `entry` to its log (its `record` and `timeMicros` are set here) in one transaction and
// returns the record number. Throws MachineError (SqlError for the database's failures).
std::int64_t AppendEventLogEntry(EventLogEntry entry);

// Up to `limit` entries of `log` (without regard to case) with record numbers above
// `afterRecord`, in order. Throws MachineError, also for a record it cannot read.
// Counts one host copy of an entry under `route` ("journal", "syslog" or "nowhere").
void CountJournalCopy(const std::string& route);
// How many copies went each way.
std::map<std::string, std::int64_t> JournalCopyCounts();

std::vector<EventLogEntry> ReadEventLogEntries(const std::string& log, std::int64_t afterRecord,
                                               std::size_t limit);

}  // namespace nrv
