// Init step: the components every machine starts at boot.
#include <string>

#include "platform/machine/machine_setup.h"
#include "platform/setup/boot_programs.h"

namespace nrvtool {
namespace {

void RegisterStandingComponents(const nrv::MachineSetupOptions&) {
    // The first program that cannot be added ends the step: the exception names it, and a program
    // later in the list is not tried. NRVADMIN.EXE failing therefore leaves NRVHELP.EXE out as
    // well.
    for (const char* program : {"NRVADMIN.EXE", "NRVHELP.EXE"})
        if (nrv::AddBootProgram(program) != ERROR_SUCCESS)
            throw nrv::MachineError(std::string("cannot add ") + program + " to the boot programs");
}

const nrv::InitStepRegistrar kStandingComponents(60, "standing components",
                                                 RegisterStandingComponents);

}  // namespace
}  // namespace nrvtool
