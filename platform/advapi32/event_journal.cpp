#include "platform/advapi32/event_journal.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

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

// One datagram to a Unix socket, without waiting: a reader that is slow or gone loses it.
bool SendDatagram(const std::string& path, const std::string& payload) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const ssize_t sent = sendto(fd, payload.data(), payload.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
    return sent == static_cast<ssize_t>(payload.size());
}

// The journal's native protocol: "NAME=value\n" per field; a value with a line break as the
// name, a line break, its length in 64 bits little-endian, the value and a line break.
std::string JournalDatagram(const JournalRecord& record) {
    std::string payload;
    for (const auto& field : record.fields) {
        const std::size_t equals = field.find('=');
        const std::string value = field.substr(equals + 1);
        if (value.find('\n') == std::string::npos) {
            payload += field + "\n";
            continue;
        }
        payload += field.substr(0, equals) + "\n";
        std::uint64_t size = value.size();
        for (int i = 0; i < 8; ++i) payload.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
        payload += value + "\n";
    }
    return payload;
}

bool IsSocket(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A structured data value: ", \ and ] escaped with a backslash.
std::string ParamValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\' || c == ']') out.push_back('\\');
        out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
    return out;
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

std::string SyslogDatagram(const JournalRecord& record, const std::string& line, int pid) {
    std::string ident, fields;
    for (const auto& field : record.fields) {
        const std::size_t equals = field.find('=');
        const std::string name = field.substr(0, equals), value = field.substr(equals + 1);
        if (name == "SYSLOG_IDENTIFIER") ident = value;
        if (name.rfind("NRV_", 0) == 0)
            fields += " " + name.substr(4) + "=\"" + ParamValue(value) + "\"";
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    return "<" + std::to_string(LOG_USER | record.priority) + ">" + stamp + " " + ident + "[" +
           std::to_string(pid) + "]: [nrv@32473" + fields + "] " + line;
}

JournalRoute FindJournalRoute(const JournalSockets& sockets) {
    if (IsSocket(sockets.journal)) return JournalRoute::Journal;
    if (IsSocket(sockets.syslog)) return JournalRoute::Syslog;
    return JournalRoute::Nowhere;
}

const char* JournalRouteName(JournalRoute route) {
    switch (route) {
        case JournalRoute::Journal:
            return "journal";
        case JournalRoute::Syslog:
            return "syslog";
        default:
            return "nowhere";
    }
}

std::string JournalRouteWords(JournalRoute route, const JournalSockets& sockets) {
    switch (route) {
        case JournalRoute::Journal:
            return "the host's journal (" + sockets.journal + ")";
        case JournalRoute::Syslog:
            return "syslog (" + sockets.syslog + "; no journal runs)";
        default:
            return "nowhere: the host has neither " + sockets.journal + " nor " + sockets.syslog +
                   "; the entries stay in the event log only";
    }
}

JournalRoute ForwardToJournal(const EventLogEntry& entry, const JournalSockets& sockets) {
    JournalRoute route = JournalRoute::Nowhere;
    try {
        const EventDescription described = EventMessageReader().Describe(entry);
        const JournalRecord record =
            ComposeJournalRecord(entry, described, Machine::Current().Root().string());
        if (IsSocket(sockets.journal) && SendDatagram(sockets.journal, JournalDatagram(record)))
            route = JournalRoute::Journal;
        else if (IsSocket(sockets.syslog) &&
                 SendDatagram(sockets.syslog,
                              SyslogDatagram(record, SyslogLine(entry, described), getpid())))
            route = JournalRoute::Syslog;
        CountJournalCopy(JournalRouteName(route));
    } catch (...) {
        // The entry is in the event log; the journal's copy is a courtesy.
    }
    return route;
}

}  // namespace nrv
