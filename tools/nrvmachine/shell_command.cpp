// nrvmachine shell log: what programs asked the machine's shell to open.
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/include/nrv_extensions.h"
#include "platform/machine/shell_log.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/notice_format.h"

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
    auto quoted = [](const std::string& s) {
        return nlohmann::json(Utf8(s)).dump(-1, ' ', false,
                                            nlohmann::json::error_handler_t::replace);
    };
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
    bool json = false;
    std::int64_t since = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json")
            json = true;
        else if (args[i] == "--since")
            since = TakeRecordNumber(args, i);
        else
            throw UsageError("unknown argument " + args[i]);
    }
    constexpr std::size_t kBatch = 1000;
    for (;;) {
        auto requests = nrv::ReadShellRequests(since, kBatch);
        for (const auto& r : requests) {
            std::cout << (json ? RequestJson(r).dump(-1, ' ', false,
                                                     nlohmann::json::error_handler_t::replace)
                               : RequestWords(r))
                      << "\n";
            since = r.record;
        }
        if (!std::cout) throw CommandError("cannot write the output");
        if (requests.size() < kBatch) return 0;
    }
}

const CommandRegistrar kShell(
    {"shell", "shell log [--json] [--since N]",
     "Prints what programs asked the machine's shell (ShellExecute), one request a line, in\n"
     "order: the program, the operation, the file, its parameters and directory, the show\n"
     "state, the result (above 32: done) and the address handed to the browser, if the\n"
     "machine opens addresses (`nrvmachine init --open-urls`). Times are machine time, UTC.\n\n"
     "  --json      one JSON object a line: record, time, timeMicros, program, operation,\n"
     "              file, parameters, directory, show, result, opened\n"
     "  --since N   start after record number N",
     true, false, RunShell});

}  // namespace
}  // namespace nrvtool
