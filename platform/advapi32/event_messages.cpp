#include "platform/advapi32/event_messages.h"

#include <array>

#include "platform/advapi32/event_log_sources.h"
#include "platform/base/case_fold.h"
#include "platform/include/event_log.h"
#include "platform/include/format_message.h"
#include "platform/include/local_memory.h"

namespace nrv {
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

std::string NotDescribed(const EventLogEntry& entry) {
    std::string text = "The description for Event ID ( " + std::to_string(entry.eventId & 0xFFFF) +
                       " ) in Source ( " + entry.source + " ) cannot be found.";
    if (entry.strings.empty()) return text;
    text += " It contains the following insertion string(s): ";
    for (std::size_t i = 0; i < entry.strings.size(); ++i)
        text += (i ? ", " : "") + entry.strings[i];
    return text + ".";
}

}  // namespace

const MessageTable* EventMessageReader::Table(const std::string& windowsPath) {
    std::string key = FoldCase(windowsPath);
    auto cached = tables_.find(key);
    if (cached != tables_.end()) return &cached->second;
    MessageTable table;
    // A file that is missing now may be installed later: only tables read are kept.
    if (ReadMessageTableFile(windowsPath, table) != ERROR_SUCCESS) return nullptr;
    return &tables_.emplace(key, std::move(table)).first->second;
}

const std::string* EventMessageReader::Text(const std::vector<std::string>& files, DWORD id) {
    for (const auto& file : files) {
        const MessageTable* table = Table(file);
        if (!table) continue;
        auto it = table->texts.find(id);
        if (it != table->texts.end()) return &it->second;
    }
    return nullptr;
}

EventDescription EventMessageReader::Describe(const EventLogEntry& entry) {
    EventDescription view;
    view.typeWords = "Type " + std::to_string(entry.type);
    view.typeName = "type-" + std::to_string(entry.type);
    for (const auto& t : kTypes) {
        if (t.type != entry.type) continue;
        view.typeWords = t.words;
        view.typeName = t.name;
    }
    EventSourceMessageFiles files = FindEventSourceMessageFiles(entry.log, entry.source);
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

}  // namespace nrv
