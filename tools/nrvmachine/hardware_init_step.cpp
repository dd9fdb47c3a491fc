// The init step that gives a new machine its hardware: the description of --hardware FILE,
// checked in full first, or the built-in healthy desktop; or, for --hardware linux[:ROOT], the
// hardware interface library that reads the Linux machine under ROOT.
#include <stdexcept>

#include "peers/hwlinux/reader/linux_config.h"
#include "peers/hwsim/model/default_description.h"
#include "peers/hwsim/model/description_check.h"
#include "peers/hwsim/model/description_file.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"
#include "platform/setup/machine_install.h"

namespace nrvtool {
namespace {

using namespace nrv::hwsim;

constexpr const char* kLibrary = "NRVHCI.DLL";

void InstallDescription(const nrv::MachineSetupOptions& options) {
    std::string text = DefaultDescriptionText();
    std::string source = "the built-in description";
    if (!options.hardwareFile.empty()) {
        source = options.hardwareFile;
        try {
            text = ReadDescriptionText(options.hardwareFile);
        } catch (const DescriptionError& e) {
            throw nrv::MachineError(std::string("--hardware: ") + e.what());
        }
    }
    DescriptionCheck check = CheckDescriptionText(text);
    if (!check.Ok()) throw nrv::MachineError("--hardware " + source + ": " + check.Summary());
    try {
        ReplaceDescriptionFile(DescriptionPath(), text);
    } catch (const DescriptionError& e) {
        throw nrv::MachineError(e.what());
    }
}

// The payload keeps the Linux library in a folder of its own; it replaces the installed one.
void InstallLinuxLibrary(const std::filesystem::path& root) {
    const auto& machine = nrv::Machine::Current();
    try {
        nrv::hwlinux::WriteLinuxConfig(machine.Root(), root);
    } catch (const std::exception& e) {
        throw nrv::MachineError(std::string("--hardware linux: ") + e.what());
    }
    const auto from = nrv::PayloadDirectory() / "linux" / kLibrary;
    std::filesystem::path to;
    if (nrv::ResolveWindowsPath(nrv::InstalledPath(kLibrary, machine.Settings()), to) !=
        ERROR_SUCCESS)
        throw nrv::MachineError("cannot install the Linux hardware library");
    // The installed file may be a link to the payload's other library: unlink, never overwrite.
    std::error_code ec;
    std::filesystem::remove(to, ec);
    std::filesystem::copy_file(from, to, ec);
    if (ec) throw nrv::MachineError("cannot install " + from.string() + ": " + ec.message());
}

void InstallHardware(const nrv::MachineSetupOptions& options) {
    std::optional<std::filesystem::path> linuxRoot;
    try {
        linuxRoot = nrv::hwlinux::ParseLinuxHardwareOption(options.hardwareFile);
    } catch (const std::invalid_argument& e) {
        throw nrv::MachineError(std::string("--hardware ") + e.what());
    }
    if (linuxRoot)
        InstallLinuxLibrary(*linuxRoot);
    else
        InstallDescription(options);
}

const nrv::InitStepRegistrar kHardware(50, "hardware", InstallHardware);

}  // namespace
}  // namespace nrvtool
