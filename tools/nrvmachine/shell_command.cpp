// nrvmachine shell log: what programs asked the machine's shell to open.
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/include/nrv/extensions.h"
#include "platform/machine/shell_log.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/notice_format.h"
#include "tools/nrvmachine/record_log.h"

namespace nrvtool {
namespace {

std::string Utf8(const std::string& cp1252) {
    return nrv::Cp1252ToUtf8(cp1252);
}

nlohmann::json RequestJson(const nrv::ShellRequest& r) {
    return {{"record", r.record},
            {"time", IsoTimeText(r.timeMicros)},
            {"timeMicros", r.timeMicros},
            {"program", Utf8(r.program)},
            {"operation", Utf8(r.operation)},
            {"file", Utf8(r.file)},
            {"parameters", Utf8(r.parameters)},
            {"directory", Utf8(r.directory)},
            {"show", r.show},
            {"result", r.result},
            {"opened", Utf8(r.opened)}};
}

std::string RequestWords(const nrv::ShellRequest& r) {
    auto quoted = [](const std::string& s) { return JsonLine(Utf8(s)); };
    std::string words = "#" + std::to_string(r.record) + " " + IsoTimeText(r.timeMicros) + " " +
                        (r.program.empty() ? "(host program)" : Utf8(r.program)) + " " +
                        (r.operation.empty() ? "(default)" : quoted(r.operation)) + " " +
                        quoted(r.file);
    if (!r.parameters.empty()) words += " parameters " + quoted(r.parameters);
    if (!r.directory.empty()) words += " in " + quoted(r.directory);
    words += " show " + std::to_string(r.show) + " -> " + std::to_string(r.result);
    words += r.result > 32 ? " (done)" : " (failed)";
    if (!r.opened.empty()) words += ", browser opened " + Utf8(r.opened);
    return words;
}

int RunShell(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "log") throw UsageError("needs a subcommand: log");
    return PrintRecordLog(ParseRecordLogOptions(args, 1), nrv::kShellStore, nrv::ReadShellRequests,
                          RequestWords, RequestJson);
}

const CommandRegistrar kShell(
    {"shell", "shell log [--json] [--since N] [--follow]",
     "Prints what programs asked the machine's shell (ShellExecute), one request a line, in\n"
     "order: the program, the operation, the file, its parameters and directory, the show\n"
     "state, the result (above 32: done) and the address handed to the browser, if the\n"
     "machine opens addresses (`nrvmachine init --open-urls`). Times are machine time, UTC.\n\n"
     "  --json      one JSON object a line: record, time, timeMicros, program, operation,\n"
     "              file, parameters, directory, show, result, opened\n"
     "  --since N   start after record number N\n"
     "  --follow    keep printing new requests as they come, until stopped",
     true, false, RunShell, "what programs asked the machine's shell to open (ShellExecute)"});

}  // namespace
}  // namespace nrvtool
