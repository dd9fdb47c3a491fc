// nrvmachine boot: starts the machine.
#include <iostream>

#include "peers/hwlinux/reader/machine_hardware.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_setup.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/display_start.h"
#include "tools/nrvmachine/host_channels.h"
#include "tools/nrvmachine/notice_format.h"

namespace nrvtool {
namespace {

int RunBoot(const std::vector<std::string>& args) {
    bool display = false;
    std::vector<std::string> displayArgs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool named = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
        if (args[i] == "--display") {
            display = true;
            if (named) displayArgs.insert(displayArgs.end(), {"--display", TakeValue(args, i)});
        } else if (args[i] == "--rootless") {
            displayArgs.push_back("--rootless");
        } else {
            throw UsageError("unknown option " + args[i]);
        }
    }
    if (!displayArgs.empty() && !display) throw UsageError("--rootless goes with --display");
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
    if (display) {
        // The machine stays booted when its display cannot start: the error says why.
        StartDisplay(displayArgs);
        std::cout << "display started (nrvmachine shutdown ends it)\n";
    }
    return 0;
}

const CommandRegistrar kBoot(
    {"boot", "boot [--display [:N] [--rootless]]",
     "Starts the machine: records the boot time, from which hardware timelines\n"
     "count, and starts what the machine starts at boot. A booted machine stays as\n"
     "it is (the command says so); nrvmachine shutdown ends a boot.\n"
     "--display also starts `nrvmachine display` for the machine ($DISPLAY or the X\n"
     "display named; --rootless as display takes it), its output in\n"
     "state/display.log; shutdown ends it.",
     true, false, RunBoot, "start the machine: record its boot time and start its boot programs"});

}  // namespace
}  // namespace nrvtool
