// Init step: the Windows directory and its system directory; boot steps: the machine's directory
// its owner's alone, and the sockets of programs that ended without removing theirs swept away.
#include <filesystem>

#include "platform/machine/machine_setup.h"
#include "platform/machine/machine_sockets.h"
#include "platform/machine/paths.h"

namespace nrv {
namespace {

void CreateWindowsDirectories(const MachineSetupOptions&) {
    const auto& s = Machine::Current().Settings();
    for (const auto& dir : {s.windowsDirectory, s.systemDirectory}) {
        std::filesystem::path host;
        if (ResolveWindowsPath(dir, host) != ERROR_SUCCESS)
            throw MachineError("bad directory in the machine settings: " + dir);
        std::error_code ec;
        std::filesystem::create_directories(host, ec);
        if (ec) throw MachineError("cannot create " + host.string() + ": " + ec.message());
    }
}

const InitStepRegistrar kDirectories(1, "windows directories", CreateWindowsDirectories);

// A machine made before its directory was made its owner's alone is made so at its next boot.
void KeepTheMachineItsOwners(const MachineSetupOptions&) {
    std::error_code ec;
    std::filesystem::permissions(Machine::Current().Root(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    if (ec)
        throw MachineError("cannot make " + Machine::Current().Root().string() +
                           " its owner's: " + ec.message());
}

const BootStepRegistrar kOwnersAlone(1, "machine directory", KeepTheMachineItsOwners);

void SweepSockets(const MachineSetupOptions&) {
    SweepMachineSockets();
}

const BootStepRegistrar kSweepSockets(2, "machine sockets", SweepSockets);

}  // namespace
}  // namespace nrv
