// nrvmachine events: the machine's event log, as the event viewer shows it.
#include <optional>
#include <string>
#include <vector>

#include "platform/advapi32/event_log_sources.h"
#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/machine/event_log_store.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/event_view.h"
#include "tools/nrvmachine/record_log.h"

namespace nrvtool {
namespace {

struct EventsFilter {
    std::string log = "System";
    std::string source;  // empty: every source
};

int RunEvents(const std::vector<std::string>& args) {
    EventsFilter filter;
    const RecordLogOptions o =
        ParseRecordLogOptions(args, 0, [&](const std::vector<std::string>& a, std::size_t& i) {
            if (a[i] == "--log") {
                filter.log = nrv::Utf8ToCp1252(TakeValue(a, i));
                if (filter.log.empty()) throw UsageError("--log needs a log name");
                return true;
            }
            if (a[i] == "--source") {
                filter.source = nrv::Utf8ToCp1252(TakeValue(a, i));
                if (filter.source.empty()) throw UsageError("--source needs a source name");
                return true;
            }
            return false;
        });
    const auto& settings = nrv::Machine::Current().Settings();
    if (!nrv::IsNtKind(settings.platform))
        throw CommandError(std::string("a ") + nrv::PlatformKindName(settings.platform) +
                           " machine keeps no event log");
    if (!nrv::FindEventLog(filter.log))
        throw CommandError("no event log named '" + nrv::Cp1252ToUtf8(filter.log) +
                           "' (the logs are the keys under " + "HKEY_LOCAL_MACHINE\\" +
                           nrv::kEventLogKey + ")");
    EventViewer viewer;
    return PrintRecordLog(
        o, nrv::kEventLogStore,
        [&](std::int64_t since, std::size_t most) {
            return nrv::ReadEventLogEntries(filter.log, since, most);
        },
        [&](const nrv::EventLogEntry& e, bool json) -> std::optional<std::string> {
            if (!filter.source.empty() && !nrv::NamesEqualNoCase(e.source, filter.source))
                return std::nullopt;
            EventView view = viewer.Describe(e);
            if (json) return EventJson(e, view);
            std::string words = EventWords(e, view);
            if (!words.empty() && words.back() == '\n') words.pop_back();
            return words;
        });
}

const CommandRegistrar kEvents(
    {"events", "events [--log NAME] [--source NAME] [--since N] [--json] [--follow]",
     "Prints the entries of an event log (Windows NT machines) in order, as the event viewer\n"
     "shows them: a line with the record number, the time (machine time, local), the type, the\n"
     "source, the category's text and the event code (the identifier's low 16 bits), then the\n"
     "message, each of its lines indented. Texts come from the source's message files, which the\n"
     "registry names under HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\EventLog;\n"
     "an entry whose message file or text is missing shows its insertion strings instead.\n\n"
     "  --log NAME     the log to read (default System)\n"
     "  --source NAME  only the entries of this source\n"
     "  --since N      start after record number N\n"
     "  --json         one JSON object a line: record, time (UTC), timeMicros, log, source,\n"
     "                 computer, type, category (its text), categoryNumber, eventId (all 32 "
     "bits),\n"
     "                 code (the low 16 bits), strings (in order), message, described (false when\n"
     "                 the message file or text is missing), and user (a SID) and data (hex)\n"
     "                 when the entry has them\n"
     "  --follow       keep printing new entries as they come, until stopped",
     true, false, RunEvents, "an event log as the event viewer shows it (--follow to watch)"});

}  // namespace
}  // namespace nrvtool
