// The host's journal as a second home of the event log: when the machine says so
// (MachineSettings::journal), every entry is also sent to the system journal, or to syslog
// where no journal runs. Entries stay in the event log whatever the journal does.
#pragma once

#include <string>
#include <vector>

#include "platform/advapi32/event_messages.h"
#include "platform/machine/event_log_store.h"

namespace nrv {

// One journal record: its priority and its fields, each "NAME=value" in UTF-8.
struct JournalRecord {
    int priority = 6;
    std::vector<std::string> fields;
};

// The syslog priority of an event type: error 3, warning and failure audit 4, success audit 5,
// information and success 6.
int JournalPriority(WORD eventType);

// MESSAGE (the described message), PRIORITY, SYSLOG_IDENTIFIER (the source), and NRV_SOURCE,
// NRV_LOG, NRV_COMPUTER, NRV_RECORD, NRV_EVENT_ID, NRV_EVENT_CODE, NRV_EVENT_TYPE,
// NRV_CATEGORY, NRV_MACHINE and NRV_STRING_1.. (the insertion strings).
JournalRecord ComposeJournalRecord(const EventLogEntry& entry, const EventDescription& described,
                                   const std::string& machineDirectory);

// The syslog line of a record where no journal runs: "[CODE] MESSAGE (STRINGS...)" on one line.
std::string SyslogLine(const EventLogEntry& entry, const EventDescription& described);

// Sends the entry to the journal, else to syslog. Never throws and never waits on a reader.
void ForwardToJournal(const EventLogEntry& entry);

}  // namespace nrv
