// Init step: the components every machine starts at boot.
#include "platform/boot_programs.h"
#include "platform/machine_setup.h"

namespace nrvtool {
namespace {

void RegisterStandingComponents(const nrv::MachineSetupOptions&) {
    if (nrv::AddBootProgram("NRVADMIN.EXE") != ERROR_SUCCESS)
        throw nrv::MachineError("cannot add NRVADMIN.EXE to the boot programs");
}

const nrv::InitStepRegistrar kStandingComponents(60, "standing components", RegisterStandingComponents);

}  // namespace
}  // namespace nrvtool
