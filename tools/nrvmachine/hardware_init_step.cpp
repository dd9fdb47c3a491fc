// The init step that gives a new machine its hardware description: the file of --hardware,
// checked in full first, or the built-in healthy desktop.
#include "peers/hwsim/model/default_description.h"
#include "peers/hwsim/model/description_check.h"
#include "peers/hwsim/model/description_file.h"
#include "platform/machine/machine_setup.h"

namespace nrvtool {
namespace {

using namespace nrv::hwsim;

void InstallHardwareDescription(const nrv::MachineSetupOptions& options) {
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

const nrv::InitStepRegistrar kHardware(50, "hardware description", InstallHardwareDescription);

}  // namespace
}  // namespace nrvtool
