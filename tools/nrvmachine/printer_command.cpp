// nrvmachine printer: the machine's printer and the documents printed on it.
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/include/nrv/extensions.h"
#include "platform/machine/machine.h"
#include "platform/machine/print_spool.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/notice_format.h"
#include "tools/nrvmachine/record_log.h"

namespace nrvtool {
namespace {

nlohmann::json JobJson(const nrv::PrintJob& j) {
    return {{"record", j.record},
            {"time", IsoTimeText(j.timeMicros)},
            {"timeMicros", j.timeMicros},
            {"printer", nrv::Cp1252ToUtf8(j.printer)},
            {"document", nrv::Cp1252ToUtf8(j.document)},
            {"program", nrv::Cp1252ToUtf8(j.program)},
            {"pages", j.pages},
            {"bytes", j.bytes},
            {"file", j.file.string()}};
}

std::string JobWords(const nrv::PrintJob& j) {
    return "#" + std::to_string(j.record) + " " + IsoTimeText(j.timeMicros) + " " +
           nrv::Cp1252ToUtf8(j.printer) + " " + JsonLine(nrv::Cp1252ToUtf8(j.document)) + " " +
           (j.program.empty() ? "(host program)" : nrv::Cp1252ToUtf8(j.program)) + ", " +
           std::to_string(j.pages) + (j.pages == 1 ? " page, " : " pages, ") +
           std::to_string(j.bytes) + " bytes: " + j.file.string();
}

int Jobs(const std::vector<std::string>& args) {
    return PrintRecordLog(ParseRecordLogOptions(args, 1), nrv::kSpoolStore, nrv::ReadPrintJobs,
                          JobWords, JobJson);
}

int Show(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("show takes no arguments");
    if (!nrv::Machine::Current().Settings().printer) {
        std::cout << "no printer\n";
        return 0;
    }
    const nrv::PrinterFacts& p = nrv::kMachinePrinter;
    std::cout << p.name << " on " << p.port << ": " << p.dpi << " dpi, sheet " << p.sheetWidth
              << " x " << p.sheetHeight << " pixels, printable " << p.printableWidth << " x "
              << p.printableHeight << " from (" << p.offsetX << ", " << p.offsetY << ")\n";
    return 0;
}

int RunPrinter(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("needs a subcommand: jobs or show");
    if (args[0] == "jobs") return Jobs(args);
    if (args[0] == "show") return Show(args);
    throw UsageError("unknown subcommand " + args[0] + " (jobs or show)");
}

const CommandRegistrar kPrinter(
    {"printer", "printer jobs [--json] [--since N] [--follow] | printer show",
     "The machine's printer (`nrvmachine init --printer`, the default).\n\n"
     "  jobs        every document printed, one a line, in order: printer, document name,\n"
     "              program, pages, size and the PDF the spool keeps it in. Times are\n"
     "              machine time, UTC.\n"
     "    --json    one JSON object a line: record, time, timeMicros, printer, document,\n"
     "              program, pages, bytes, file\n"
     "    --since N start after record number N\n"
     "    --follow  keep printing new jobs as they come, until stopped\n"
     "  show        the printer's name, port, resolution and printable area",
     true, false, RunPrinter, "the machine's printer and the documents printed on it"});

}  // namespace
}  // namespace nrvtool
