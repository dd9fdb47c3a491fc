// Init step: the Windows directory and its system directory.
#include <filesystem>

#include "platform/machine/machine_setup.h"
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

}  // namespace
}  // namespace nrv
