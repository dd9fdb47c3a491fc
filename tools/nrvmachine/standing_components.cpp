// Init step: the components every machine starts at boot.
#include "platform/machine/machine_setup.h"
#include "platform/setup/boot_programs.h"

namespace nrvtool {
namespace {

void RegisterStandingComponents(const nrv::MachineSetupOptions&) {
    if (nrv::AddBootProgram("NRVADMIN.EXE") != ERROR_SUCCESS)
        throw nrv::MachineError("cannot add NRVADMIN.EXE to the boot programs");
}

const nrv::InitStepRegistrar kStandingComponents(60, "standing components",
                                                 RegisterStandingComponents);

}  // namespace
}  // namespace nrvtool
