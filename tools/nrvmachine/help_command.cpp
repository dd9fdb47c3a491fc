// nrvmachine help: the help requests the machine's help broker received, each of which it showed
// in the help window "Ajuda do Alerta Local".
#include "peers/notices_store/notice_store.h"
#include "platform/include/winhelp.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/notice_format.h"
#include "tools/nrvmachine/record_log.h"

namespace nrvtool {
namespace {

const char* CommandName(std::uint32_t command) {
    switch (command) {
        case HELP_CONTEXT:
            return "context";
        case HELP_QUIT:
            return "quit";
        case HELP_CONTENTS:
            return "contents";
        case HELP_FINDER:
            return "finder";
        default:
            return "command";
    }
}

int RunHelp(const std::vector<std::string>& args) {
    return PrintRecordLog(ParseRecordLogOptions(args, 0), nrv::kNoticesStore, nrvpeer::ReadNotices,
                          [](const nrvpeer::Notice& n, bool json) -> std::optional<std::string> {
                              if (n.channel != nrvpeer::NoticeChannel::Help) return std::nullopt;
                              if (json) return NoticeJson(n);
                              return "#" + std::to_string(n.record) + " " +
                                     IsoTimeText(n.timeMicros) + " " + CommandName(n.type) + " " +
                                     std::to_string(n.value) + " " + n.text.value_or("");
                          });
}

const CommandRegistrar kHelp(
    {"help", "help [--follow] [--json] [--since N]",
     "Prints the help requests the machine's help broker (NRVHELP.EXE, started at boot)\n"
     "received over its pipe, one a line, in order: time, the command (context, contents,\n"
     "finder, quit), its data (the topic's context) and the help file. Each opened the\n"
     "help window \"Ajuda do Alerta Local\" at that topic. Times are machine time, UTC.\n\n"
     "  --follow    keep printing new requests as they come, until stopped\n"
     "  --json      one JSON object a line, as `notices --json` writes help records\n"
     "  --since N   start after record number N",
     true, false, RunHelp, "the help requests the help broker received"});

}  // namespace
}  // namespace nrvtool
