// nrvmachine notices: what the agent asked of its SNMP agent extension and DMI event library.
#include "peers/notices_store/notice_store.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/notice_format.h"
#include "tools/nrvmachine/record_log.h"

namespace nrvtool {
namespace {

int RunNotices(const std::vector<std::string>& args) {
    return PrintRecordLog(ParseRecordLogOptions(args, 0), nrv::kNoticesStore, nrvpeer::ReadNotices,
                          NoticeWords, NoticeJson);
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
