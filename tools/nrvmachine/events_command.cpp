// nrvmachine events: the machine's event log, as the event viewer shows it.
#include <chrono>
#include <iostream>
#include <limits>
#include <thread>

#include "platform/advapi32/event_log_sources.h"
#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/machine/event_log_store.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/event_view.h"

namespace nrvtool {
namespace {

struct EventsOptions {
    std::string log = "System";
    std::string source;  // empty: every source
    std::int64_t since = 0;
    bool json = false;
    bool follow = false;
};

EventsOptions ParseOptions(const std::vector<std::string>& args) {
    EventsOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--follow") {
            o.follow = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--log") {
            o.log = nrv::Utf8ToCp1252(TakeValue(args, i));
            if (o.log.empty()) throw UsageError("--log needs a log name");
        } else if (a == "--source") {
            o.source = nrv::Utf8ToCp1252(TakeValue(args, i));
            if (o.source.empty()) throw UsageError("--source needs a source name");
        } else if (a == "--since") {
            o.since = TakeRecordNumber(args, i);
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            throw UsageError("takes no arguments, only options: " + a);
        }
    }
    return o;
}

// Prints every entry of the log after `last` that the filter lets through, in order, flushing
// each; returns the last record read.
std::int64_t PrintEntriesAfter(std::int64_t last, const EventsOptions& o, EventViewer& viewer) {
    constexpr std::size_t kBatch = 500;
    for (;;) {
        auto entries = nrv::ReadEventLogEntries(o.log, last, kBatch);
        for (const auto& e : entries) {
            last = e.record;
            if (!o.source.empty() && !nrv::NamesEqualNoCase(e.source, o.source)) continue;
            EventView view = viewer.Describe(e);
            if (o.json)
                std::cout << EventJson(e, view) << std::endl;
            else
                std::cout << EventWords(e, view) << std::flush;
        }
        if (!std::cout) throw CommandError("cannot write the output");
        if (entries.size() < kBatch) return last;
    }
}

int RunEvents(const std::vector<std::string>& args) {
    EventsOptions o = ParseOptions(args);
    const auto& settings = nrv::Machine::Current().Settings();
    if (!nrv::IsNtKind(settings.platform))
        throw CommandError(std::string("a ") + nrv::PlatformKindName(settings.platform) +
                           " machine keeps no event log");
    if (!nrv::FindEventLog(o.log))
        throw CommandError("no event log named '" + nrv::Cp1252ToUtf8(o.log) +
                           "' (the logs are the keys under " + "HKEY_LOCAL_MACHINE\\" +
                           nrv::kEventLogKey + ")");
    EventViewer viewer;
    std::int64_t last = PrintEntriesAfter(o.since, o, viewer);
    while (o.follow) {
        // Real time, not machine time: a virtual clock that stands still must not stop the watch.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        last = PrintEntriesAfter(last, o, viewer);
    }
    return 0;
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
