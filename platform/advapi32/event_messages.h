// An event log entry as the event viewer describes it: its type and category in words and its
// message from the source's message files, with the insertion strings in place. The event log
// tool shows entries so; the journal receives them so.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/include/nrv/message_table.h"
#include "platform/machine/event_log_store.h"

namespace nrv {

struct EventDescription {
    std::string typeWords;   // "Error", "Warning", ...
    std::string typeName;    // "error", "warning", ... (JSON)
    std::string category;    // the category's text, "None" for 0, "(N)" when it has no text
    std::string message;     // Windows-1252; line breaks as the message file has them
    bool described = false;  // false: the message file or its text is missing
};

class EventMessageReader {
public:
    // Message files are looked up in the registry for every entry (a source may be registered
    // while a log is followed); each file is read once per reader.
    EventDescription Describe(const EventLogEntry& entry);

private:
    const MessageTable* Table(const std::string& windowsPath);
    const std::string* Text(const std::vector<std::string>& files, DWORD id);

    std::map<std::string, MessageTable> tables_;  // by folded path
};

}  // namespace nrv
