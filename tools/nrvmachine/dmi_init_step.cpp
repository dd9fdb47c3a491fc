// The init step that gives a machine a DMI service layer when `nrvmachine init --dmi FILE` asks
// for one: the description, checked in full first, and the service layer itself - the service
// "WIN32SL" started at boot on NT kinds, its program among the boot programs on Windows 95/98.
// A machine made without --dmi has no service layer: the libraries are there, nobody answers.
#include <filesystem>

#include "peers/dmi/model/dmi_description.h"
#include "peers/hwsim/model/description_file.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"
#include "platform/machine/registry_tree.h"
#include "platform/setup/boot_programs.h"

namespace nrvtool {
namespace {

using namespace nrvpeer::dmi;

std::vector<BYTE> Word(DWORD value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// The service as an installation program would enter it for the service control manager.
void RegisterServiceLayerService() {
    const std::string key = "System\\CurrentControlSet\\Services\\WIN32SL";
    nrv::RegistryChanges changes;
    changes.SetValue(HKEY_LOCAL_MACHINE, key, {"Type", REG_DWORD, Word(0x10)});
    changes.SetValue(HKEY_LOCAL_MACHINE, key, {"Start", REG_DWORD, Word(2)});
    changes.SetValue(HKEY_LOCAL_MACHINE, key, {"ErrorControl", REG_DWORD, Word(1)});
    changes.SetValue(HKEY_LOCAL_MACHINE, key,
                     {"ImagePath", REG_EXPAND_SZ, nrv::RegistryTextData("WIN32SL.EXE")});
    changes.SetValue(HKEY_LOCAL_MACHINE, key,
                     {"DisplayName", REG_SZ, nrv::RegistryTextData("Win32 DMI Service Layer")});
    changes.SetValue(HKEY_LOCAL_MACHINE, key,
                     {"ObjectName", REG_SZ, nrv::RegistryTextData("LocalSystem")});
    nrv::Identity system{"SYSTEM", true, true};
    LONG result = nrv::ApplyRegistryChanges(changes, system);
    if (result != ERROR_SUCCESS)
        throw nrv::MachineError("cannot register the service WIN32SL (error " +
                                std::to_string(result) + ")");
}

void InstallServiceLayer(const nrv::MachineSetupOptions& options) {
    if (options.dmiFile.empty()) return;
    DmiDescription description;
    try {
        description = ParseDmiDescription(nrv::hwsim::ReadDescriptionText(options.dmiFile));
        WriteDmiDescription(description);
    } catch (const std::exception& e) {
        throw nrv::MachineError("--dmi " + options.dmiFile + ": " + e.what());
    }
    const nrv::Machine& machine = nrv::Machine::Current();
    std::filesystem::path library;
    if (!description.clientLibrary &&
        nrv::ResolveWindowsPath(machine.Settings().systemDirectory + "\\WCDMI.DLL", library) ==
            ERROR_SUCCESS) {
        std::error_code ec;
        std::filesystem::remove(library, ec);
    }
    if (nrv::IsNtKind(machine.Settings().platform)) {
        RegisterServiceLayerService();
    } else if (nrv::AddBootProgram(description.program) != ERROR_SUCCESS) {
        throw nrv::MachineError("cannot add " + description.program + " to the boot programs");
    }
}

// After the payload (the programs) and the registry.
const nrv::InitStepRegistrar kServiceLayer(70, "DMI service layer", InstallServiceLayer);

}  // namespace
}  // namespace nrvtool
