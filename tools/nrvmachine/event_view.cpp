#include "tools/nrvmachine/event_view.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/advapi32/event_log_sources.h"
#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/include/event_log.h"
#include "platform/include/format_message.h"
#include "platform/include/handles.h"
#include "platform/include/local_memory.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "tools/nrvmachine/notice_format.h"

namespace nrvtool {
namespace {

struct TypeNames {
    WORD type;
    const char* words;
    const char* name;
};

constexpr TypeNames kTypes[] = {
    {EVENTLOG_SUCCESS, "Success", "success"},
    {EVENTLOG_ERROR_TYPE, "Error", "error"},
    {EVENTLOG_WARNING_TYPE, "Warning", "warning"},
    {EVENTLOG_INFORMATION_TYPE, "Information", "information"},
    {EVENTLOG_AUDIT_SUCCESS, "Success Audit", "audit-success"},
    {EVENTLOG_AUDIT_FAILURE, "Failure Audit", "audit-failure"},
};

// The viewer shows texts without the line breaks and blanks they end in.
std::string TrimEnd(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Fills the inserts of a message text with the entry's strings. Inserts beyond the strings the
// entry has get an empty text, so a message written for more strings than an entry carries
// still shows what it has. False when the text does not format.
bool Insert(const std::string& text, const std::vector<std::string>& strings, std::string& out) {
    std::array<DWORD_PTR, 99> args;
    args.fill(reinterpret_cast<DWORD_PTR>(""));
    for (std::size_t i = 0; i < strings.size() && i < args.size(); ++i)
        args[i] = reinterpret_cast<DWORD_PTR>(strings[i].c_str());
    LPSTR message = nullptr;
    DWORD n = FormatMessage(
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        text.c_str(), 0, 0, reinterpret_cast<LPSTR>(&message), 0,
        reinterpret_cast<va_list*>(args.data()));
    if (!message) return false;
    out.assign(message, n);
    LocalFree(message);
    return true;
}

std::string NotDescribed(const nrv::EventLogEntry& entry) {
    std::string text = "The description for Event ID ( " + std::to_string(entry.eventId & 0xFFFF) +
                       " ) in Source ( " + entry.source + " ) cannot be found.";
    if (entry.strings.empty()) return text;
    text += " It contains the following insertion string(s): ";
    for (std::size_t i = 0; i < entry.strings.size(); ++i)
        text += (i ? ", " : "") + entry.strings[i];
    return text + ".";
}

// Machine time in the machine's time zone, as "2026-12-22 21:30:05".
std::string LocalTimeText(std::int64_t micros) {
    using namespace std::chrono;
    const int offset = nrv::Machine::Current().Settings().utcOffsetMinutes;
    sys_time<microseconds> t{microseconds(micros) + minutes(offset)};
    auto day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss<seconds> time{floor<seconds>(t - day)};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buf;
}

std::string Hex(const std::vector<BYTE>& bytes, const char* separator) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        out += (i ? separator : "") + std::string(buf);
    }
    return out;
}

}  // namespace

const nrv::MessageTable* EventViewer::Table(const std::string& windowsPath) {
    std::string key = nrv::FoldCase(windowsPath);
    auto cached = tables_.find(key);
    if (cached != tables_.end()) return &cached->second;
    nrv::MessageTable table;
    // A file that is missing now may be installed later: only tables read are kept.
    if (nrv::ReadMessageTableFile(windowsPath, table) != ERROR_SUCCESS) return nullptr;
    return &tables_.emplace(key, std::move(table)).first->second;
}

const std::string* EventViewer::Text(const std::vector<std::string>& files, DWORD id) {
    for (const auto& file : files) {
        const nrv::MessageTable* table = Table(file);
        if (!table) continue;
        auto it = table->texts.find(id);
        if (it != table->texts.end()) return &it->second;
    }
    return nullptr;
}

EventView EventViewer::View(const nrv::EventLogEntry& entry) {
    EventView view;
    view.typeWords = "Type " + std::to_string(entry.type);
    view.typeName = "type-" + std::to_string(entry.type);
    for (const auto& t : kTypes) {
        if (t.type != entry.type) continue;
        view.typeWords = t.words;
        view.typeName = t.name;
    }
    nrv::EventSourceMessageFiles files = nrv::FindEventSourceMessageFiles(entry.log, entry.source);
    view.category = "(" + std::to_string(entry.category) + ")";
    if (entry.category == 0) {
        view.category = "None";
    } else if (const std::string* text = Text(files.categoryFiles, entry.category)) {
        std::string category;
        if (Insert(*text, {}, category)) view.category = TrimEnd(category);
    }
    const std::string* text = Text(files.eventFiles, entry.eventId);
    view.described = text && Insert(*text, entry.strings, view.message);
    view.message = view.described ? TrimEnd(view.message) : NotDescribed(entry);
    return view;
}

std::string SidText(const std::vector<BYTE>& sid) {
    if (sid.size() < 8) return "";
    unsigned long long authority = 0;
    for (int i = 2; i < 8; ++i) authority = authority << 8 | sid[i];
    std::string text = "S-" + std::to_string(sid[0]) + "-" + std::to_string(authority);
    for (std::size_t at = 8; at + 4 <= sid.size(); at += 4) {
        DWORD part =
            sid[at] | sid[at + 1] << 8 | sid[at + 2] << 16 | static_cast<DWORD>(sid[at + 3]) << 24;
        text += "-" + std::to_string(part);
    }
    return text;
}

std::string EventWords(const nrv::EventLogEntry& entry, const EventView& view) {
    std::string out = std::to_string(entry.record) + "  " + LocalTimeText(entry.timeMicros) + "  " +
                      view.typeWords + "  " + nrv::Cp1252ToUtf8(entry.source) + "  " +
                      nrv::Cp1252ToUtf8(view.category) + "  " +
                      std::to_string(entry.eventId & 0xFFFF) + "\n";
    // Each line of the message indented below the entry, whatever its line breaks.
    std::string message = nrv::Cp1252ToUtf8(view.message);
    std::string line;
    for (std::size_t i = 0; i <= message.size(); ++i) {
        char c = i < message.size() ? message[i] : '\n';
        if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n') {
            out += "    " + line + "\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!entry.userSid.empty()) out += "    User: " + SidText(entry.userSid) + "\n";
    if (!entry.data.empty()) out += "    Data: " + Hex(entry.data, " ") + "\n";
    return out;
}

std::string EventJson(const nrv::EventLogEntry& entry, const EventView& view) {
    nlohmann::ordered_json j;
    j["record"] = entry.record;
    j["time"] = IsoTimeText(entry.timeMicros);
    j["timeMicros"] = entry.timeMicros;
    j["log"] = nrv::Cp1252ToUtf8(entry.log);
    j["source"] = nrv::Cp1252ToUtf8(entry.source);
    j["computer"] = nrv::Cp1252ToUtf8(entry.computer);
    j["type"] = view.typeName;
    j["category"] = nrv::Cp1252ToUtf8(view.category);
    j["categoryNumber"] = entry.category;
    j["eventId"] = entry.eventId;
    j["code"] = entry.eventId & 0xFFFF;
    nlohmann::ordered_json strings = nlohmann::ordered_json::array();
    for (const auto& s : entry.strings) strings.push_back(nrv::Cp1252ToUtf8(s));
    j["strings"] = strings;
    j["message"] = nrv::Cp1252ToUtf8(view.message);
    j["described"] = view.described;
    if (!entry.userSid.empty()) j["user"] = SidText(entry.userSid);
    if (!entry.data.empty()) j["data"] = Hex(entry.data, "");
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace nrvtool
