// nrvmachine notices: what the agent asked of its SNMP agent extension and DMI event library.
#include <chrono>
#include <iostream>
#include <limits>
#include <thread>

#include "peers/notices_store/notice_store.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/notice_format.h"

namespace nrvtool {
namespace {

struct NoticesOptions {
    bool follow = false;
    bool json = false;
    std::int64_t since = 0;
};

NoticesOptions ParseOptions(const std::vector<std::string>& args) {
    NoticesOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--follow") {
            o.follow = true;
        } else if (a == "--json") {
            o.json = true;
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

// Prints every notice after `last`, in order, flushing each line; returns the last record printed.
std::int64_t PrintNoticesAfter(std::int64_t last, bool json) {
    constexpr std::size_t kBatch = 1000;
    for (;;) {
        auto notices = nrvpeer::ReadNotices(last, kBatch);
        for (const auto& n : notices) {
            std::cout << (json ? NoticeJson(n) : NoticeWords(n)) << std::endl;
            last = n.record;
        }
        if (!std::cout) throw CommandError("cannot write the output");
        if (notices.size() < kBatch) return last;
    }
}

int RunNotices(const std::vector<std::string>& args) {
    NoticesOptions o = ParseOptions(args);
    std::int64_t last = PrintNoticesAfter(o.since, o.json);
    while (o.follow) {
        // Real time, not machine time: a virtual clock that stands still must not stop the watch.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        last = PrintNoticesAfter(last, o.json);
    }
    return 0;
}

const CommandRegistrar kNotices(
    {"notices", "notices [--follow] [--json] [--since N]",
     "Prints what the agent asked of its outside libraries, one record a line, in order:\n"
     "the alert notices and the test trap NRVAGENT.DLL was given and the events NRVDMIEV.DLL\n"
     "was given. Times are machine time, UTC.\n\n"
     "  --follow    keep printing new records as they come, until stopped\n"
     "  --json      one JSON object a line: record, time, timeMicros, channel (snmp, snmp-test,\n"
     "              dmi), then type and value (snmp), type and argument (dmi), and text (the\n"
     "              test trap's, and the summary of SNMP type 12)\n"
     "  --since N   start after record number N",
     true, false, RunNotices,
     "what the agent told its SNMP and DMI libraries (--follow to watch)"});

}  // namespace
}  // namespace nrvtool
