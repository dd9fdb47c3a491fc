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

// The datagram syslog gets: "<PRI>TIMESTAMP IDENT[PID]: " (facility user), the record's NRV_
// fields as one structured element "[nrv@32473 LOG="System" ...]", then the syslog line.
std::string SyslogDatagram(const JournalRecord& record, const std::string& line, int pid);

// Where the host's copies go: the journal's socket, else syslog's, else nowhere.
struct JournalSockets {
    std::string journal = "/run/systemd/journal/socket";
    std::string syslog = "/dev/log";
};
enum class JournalRoute { Journal, Syslog, Nowhere };

// The route a copy takes now: the first of the sockets that exists.
JournalRoute FindJournalRoute(const JournalSockets& sockets = {});
// "journal", "syslog" or "nowhere", as `nrvmachine status --json` counts them.
const char* JournalRouteName(JournalRoute route);
// In words for info, status and boot: "the host's journal (/run/systemd/journal/socket)".
std::string JournalRouteWords(JournalRoute route, const JournalSockets& sockets = {});

// Sends the entry to the journal, else to syslog (a datagram each, so the writer never waits on
// a reader), and counts where it went in the event log store (CountJournalCopy); a copy that
// reached neither is counted as "nowhere". Never throws; returns the route it took.
JournalRoute ForwardToJournal(const EventLogEntry& entry, const JournalSockets& sockets = {});

}  // namespace nrv
