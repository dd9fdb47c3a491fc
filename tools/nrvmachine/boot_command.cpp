// nrvmachine boot: starts the machine.
#include <iostream>

#include "platform/machine/machine_setup.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

int RunBoot(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("takes no arguments");
    nrv::BootMachine({});
    std::cout << "machine booted\n";
    return 0;
}

const CommandRegistrar kBoot(
    {"boot", "boot",
     "Starts the machine: records the boot time, from which hardware timelines\n"
     "count, and starts what the machine starts at boot.",
     true, false, RunBoot});

}  // namespace
}  // namespace nrvtool
