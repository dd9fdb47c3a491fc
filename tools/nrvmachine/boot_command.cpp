// nrvmachine boot: starts the machine.
#include <iostream>

#include "peers/hwlinux/reader/machine_hardware.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_setup.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/host_channels.h"
#include "tools/nrvmachine/notice_format.h"

namespace nrvtool {
namespace {

int RunBoot(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("takes no arguments");
    if (!nrv::BootMachine({})) {
        std::cout << "machine already booted at " << IsoTimeText(nrv::MachineBootMicros())
                  << "; nothing changed (nrvmachine shutdown first to boot it again)\n";
        return 0;
    }
    std::cout << "machine booted\n";
    if (nrv::hwlinux::MachineReadsLinux())
        std::cout << "hardware: " << HardwareSourceWords() << "\n";
    if (nrv::Machine::Current().Settings().journal)
        std::cout << "journal: " << JournalWords() << "\n";
    return 0;
}

const CommandRegistrar kBoot(
    {"boot", "boot",
     "Starts the machine: records the boot time, from which hardware timelines\n"
     "count, and starts what the machine starts at boot. A booted machine stays as\n"
     "it is (the command says so); nrvmachine shutdown ends a boot.",
     true, false, RunBoot, "start the machine: record its boot time and start its boot programs"});

}  // namespace
}  // namespace nrvtool
