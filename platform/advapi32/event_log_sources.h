// Event logs and their sources as the registry declares them, as on Windows NT: each log is a
// key under HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\EventLog, each source a key
// below its log, holding "EventMessageFile" and "CategoryMessageFile".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nrv {

inline constexpr const char* kEventLogKey = "System\\CurrentControlSet\\Services\\EventLog";
// Where a source that no log declares writes.
inline constexpr const char* kDefaultEventLog = "Application";

// The log whose key holds a subkey named `source` (names without regard to case), as the log's
// key is spelled; the first in alphabetical order when several do. nullopt when none does. The
// answer is kept until the machine's registry changes.
std::optional<std::string> FindEventSourceLog(const std::string& source);

// The log's key as it is spelled, or nullopt when the registry declares no such log.
std::optional<std::string> FindEventLog(const std::string& log);

// The message files of a source, as Windows paths with %SystemRoot% expanded, in the order the
// value lists them (separated by ';'). Empty when the source or the value is missing.
struct EventSourceMessageFiles {
    std::vector<std::string> eventFiles;
    std::vector<std::string> categoryFiles;
};
EventSourceMessageFiles FindEventSourceMessageFiles(const std::string& log,
                                                    const std::string& source);

// Replaces %SystemRoot% and %windir% (without regard to case) by the machine's Windows
// directory; other %NAME% sequences stay as they are.
std::string ExpandSystemRoot(const std::string& text);

}  // namespace nrv
