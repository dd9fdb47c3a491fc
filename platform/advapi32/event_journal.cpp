#include "platform/advapi32/event_journal.h"

#include <sys/uio.h>
#include <syslog.h>
// The records carry what they are about; where in the platform they were sent from is no part
// of it.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include "platform/base/codepage.h"
#include "platform/include/event_log.h"
#include "platform/machine/machine.h"

namespace nrv {
namespace {

std::string Field(const char* name, const std::string& utf8) {
    return std::string(name) + "=" + utf8;
}

// Line breaks and runs of blanks as one blank, none at the end.
std::string OneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        const bool blank = c == ' ' || c == '\r' || c == '\n';
        if (!blank) {
            line.push_back(c);
        } else if (!line.empty() && line.back() != ' ') {
            line.push_back(' ');
        }
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

bool SendToJournal(const JournalRecord& record) {
    std::vector<iovec> parts;
    parts.reserve(record.fields.size());
    for (const auto& f : record.fields) parts.push_back({const_cast<char*>(f.data()), f.size()});
    // A datagram to the journal's socket: it does not wait on the journal reading it.
    return sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) >= 0;
}

void SendToSyslog(const EventLogEntry& entry, const EventDescription& described, int priority) {
    const std::string ident = Cp1252ToUtf8(entry.source);
    openlog(ident.c_str(), LOG_PID | LOG_NDELAY, LOG_USER);
    syslog(priority, "%s", SyslogLine(entry, described).c_str());
    closelog();
}

}  // namespace

int JournalPriority(WORD eventType) {
    switch (eventType) {
        case EVENTLOG_ERROR_TYPE:
            return LOG_ERR;
        case EVENTLOG_WARNING_TYPE:
        case EVENTLOG_AUDIT_FAILURE:
            return LOG_WARNING;
        case EVENTLOG_AUDIT_SUCCESS:
            return LOG_NOTICE;
        default:
            return LOG_INFO;
    }
}

JournalRecord ComposeJournalRecord(const EventLogEntry& entry, const EventDescription& described,
                                   const std::string& machineDirectory) {
    JournalRecord r;
    r.priority = JournalPriority(entry.type);
    r.fields = {
        Field("MESSAGE", Cp1252ToUtf8(described.message)),
        Field("PRIORITY", std::to_string(r.priority)),
        Field("SYSLOG_IDENTIFIER", Cp1252ToUtf8(entry.source)),
        Field("NRV_SOURCE", Cp1252ToUtf8(entry.source)),
        Field("NRV_LOG", Cp1252ToUtf8(entry.log)),
        Field("NRV_COMPUTER", Cp1252ToUtf8(entry.computer)),
        Field("NRV_RECORD", std::to_string(entry.record)),
        Field("NRV_EVENT_ID", std::to_string(entry.eventId)),
        Field("NRV_EVENT_CODE", std::to_string(entry.eventId & 0xFFFF)),
        Field("NRV_EVENT_TYPE", described.typeName),
        Field("NRV_CATEGORY", std::to_string(entry.category)),
        Field("NRV_MACHINE", machineDirectory),
    };
    for (std::size_t i = 0; i < entry.strings.size(); ++i)
        r.fields.push_back("NRV_STRING_" + std::to_string(i + 1) + "=" +
                           Cp1252ToUtf8(entry.strings[i]));
    return r;
}

std::string SyslogLine(const EventLogEntry& entry, const EventDescription& described) {
    std::string line = "[" + std::to_string(entry.eventId & 0xFFFF) + "] " +
                       OneLine(Cp1252ToUtf8(described.message));
    if (entry.strings.empty()) return line;
    line += " (";
    for (std::size_t i = 0; i < entry.strings.size(); ++i)
        line += (i ? "; " : "") + OneLine(Cp1252ToUtf8(entry.strings[i]));
    return line + ")";
}

void ForwardToJournal(const EventLogEntry& entry) {
    try {
        const EventDescription described = EventMessageReader().Describe(entry);
        const JournalRecord record =
            ComposeJournalRecord(entry, described, Machine::Current().Root().string());
        if (!SendToJournal(record)) SendToSyslog(entry, described, record.priority);
    } catch (...) {
        // The entry is in the event log; the journal's copy is a courtesy.
    }
}

}  // namespace nrv
