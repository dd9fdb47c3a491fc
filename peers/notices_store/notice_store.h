// The machine's record of notices: the machine database "notices", appended to by every process
// that calls a peer DLL and read in order by `nrvmachine notices`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "peers/notices_store/notice.h"

namespace nrvpeer {

// Creates the machine's record, empty, if it is not there yet. Run when the machine is made, so
// that processes appending at once never race to create it. Throws nrv::MachineError.
void CreateNoticeRecord();

// Appends one notice (its `record` is ignored) and returns the record number it was given.
// Numbers grow in the order of appending and are never reused. Throws nrv::MachineError.
std::int64_t AppendNotice(const Notice& notice);

// Up to `limit` notices with record numbers above `afterRecord`, in order. Throws
// nrv::MachineError, also for a record it cannot read.
std::vector<Notice> ReadNotices(std::int64_t afterRecord, std::size_t limit);

// The SNMP agent's pushes to Alertmanager: adds `count` under `outcome` ("firing" and "resolved"
// alerts an Alertmanager took, "failed" attempts, "dropped" alerts), and reads them all.
void CountPushes(const std::string& outcome, std::int64_t count);
std::map<std::string, std::int64_t> ReadPushCounts();

}  // namespace nrvpeer
