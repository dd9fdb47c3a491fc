// How `nrvmachine events` shows an event log entry, as the event viewer would: its type and
// category in words and its message from the source's message files, with the insertion strings
// in place.
#pragma once

#include <map>
#include <string>

#include "platform/include/message_table.h"
#include "platform/machine/event_log_store.h"

namespace nrvtool {

struct EventView {
    std::string typeWords;   // "Error", "Warning", ...
    std::string typeName;    // "error", "warning", ... (JSON)
    std::string category;    // the category's text, "None" for 0, "(N)" when it has no text
    std::string message;     // Windows-1252; line breaks as the message file has them
    bool described = false;  // false: the message file or its text is missing
};

class EventViewer {
public:
    // Message files are looked up in the registry for every entry (a source may be registered
    // while the log is followed); each file is read once.
    EventView View(const nrv::EventLogEntry& entry);

private:
    const nrv::MessageTable* Table(const std::string& windowsPath);
    const std::string* Text(const std::vector<std::string>& files, DWORD id);

    std::map<std::string, nrv::MessageTable> tables_;  // by folded path
};

// "S-1-5-18" for a binary SID.
std::string SidText(const std::vector<BYTE>& sid);

// The entry as the line of words and its indented message lines, or as one JSON line.
std::string EventWords(const nrv::EventLogEntry& entry, const EventView& view);
std::string EventJson(const nrv::EventLogEntry& entry, const EventView& view);

}  // namespace nrvtool
