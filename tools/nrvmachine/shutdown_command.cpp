// nrvmachine shutdown: ends the machine's session and every process on it.
#include <iostream>

#include "platform/machine/machine_setup.h"
#include "platform/machine/process_table.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/window_lookup.h"

namespace nrvtool {
namespace {

int RunShutdown(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("takes no arguments");
    const bool running = nrv::MachineIsBooted() || !nrv::ListMachineProcesses().empty();
    const std::string problem = WindowTableProblem();
    nrv::ShutdownMachine();
    if (!problem.empty())
        throw CommandError("the session end reached no window (" + problem +
                           "); every process of the machine was ended");
    std::cout << (running ? "machine shut down\n" : "machine not booted: nothing to shut down\n");
    return 0;
}

const CommandRegistrar kShutdown(
    {"shutdown", "shutdown",
     "Plays the session end to every window of the machine, as Windows does\n"
     "when it shuts down, then ends every process that is left.",
     true, false, RunShutdown, "end the session and every process of the machine"});

}  // namespace
}  // namespace nrvtool
