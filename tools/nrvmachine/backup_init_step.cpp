// Init step of a machine made with --backup PRODUCT: what the settings console's backup page
// looks for, as the product's installation leaves it. "seagate": Backup Exec's SMART client
// (the Backup Exec key and SALERTM.EXE on Windows NT, BEDFPSVC.EXE on Windows 95/98); "cheyenne":
// the SmartDrive agent (ARCserve's "Enable" value and ASDM32.EXE holding "ASDM32Mutex" on Windows
// NT, ARCsolo's "Enable" value and ASENGINE.EXE on Windows 95/98). The programs are NRVBKUP.EXE
// under the products' names, started at boot.
#include <filesystem>

#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"
#include "platform/machine/registry_tree.h"
#include "platform/setup/boot_programs.h"

namespace nrvtool {
namespace {

struct BackupProduct {
    const char* name;
    bool nt;
    const char* key;        // under HKEY_LOCAL_MACHINE
    bool enable;            // the key holds "Enable" = 1
    const char* program;    // in the system directory
    const char* arguments;  // of its boot command line
};

constexpr BackupProduct kProducts[] = {
    {"seagate", true, "SOFTWARE\\Seagate\\Backup Exec\\CurrentVersion", false, "SALERTM.EXE", ""},
    {"seagate", false, "SOFTWARE\\Seagate\\Backup Exec\\CurrentVersion", false, "BEDFPSVC.EXE", ""},
    {"cheyenne", true, "Software\\Cheyenne\\ARCserve\\CurrentVersion\\ASDM32\\SmartDrive", true,
     "ASDM32.EXE", " --mutex ASDM32Mutex"},
    {"cheyenne", false, "Software\\Cheyenne\\ARCsolo\\CurrentVersion\\ASEngine\\SmartDrive", true,
     "ASENGINE.EXE", ""},
};

void EnterProduct(const BackupProduct& product) {
    nrv::RegistryChanges changes;
    changes.CreateKey(HKEY_LOCAL_MACHINE, product.key);
    if (product.enable)
        changes.SetValue(HKEY_LOCAL_MACHINE, product.key, {"Enable", REG_DWORD, {1, 0, 0, 0}});
    const nrv::Identity system{"SYSTEM", true, true};
    if (LONG result = nrv::ApplyRegistryChanges(changes, system); result != ERROR_SUCCESS)
        throw nrv::MachineError("cannot enter the backup software in the registry (error " +
                                std::to_string(result) + ")");
}

// A copy of its own, so that nothing written to it reaches the build's file.
void InstallProgram(const BackupProduct& product) {
    const std::string windowsPath =
        nrv::JoinWindowsPath(nrv::Machine::Current().Settings().systemDirectory, product.program);
    std::filesystem::path target;
    if (nrv::ResolveWindowsPath(windowsPath, target) != ERROR_SUCCESS)
        throw nrv::MachineError("cannot make " + windowsPath);
    std::error_code ec;
    std::filesystem::copy_file(nrv::PayloadDirectory() / "NRVBKUP.EXE", target,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) throw nrv::MachineError("cannot install " + windowsPath + ": " + ec.message());
    if (nrv::AddBootProgram(std::string(product.program) + product.arguments) != ERROR_SUCCESS)
        throw nrv::MachineError(std::string("cannot add ") + product.program +
                                " to the boot programs");
}

void InstallBackupSoftware(const nrv::MachineSetupOptions& options) {
    if (options.backupProduct.empty()) return;
    const bool nt = nrv::IsNtKind(nrv::Machine::Current().Settings().platform);
    for (const auto& product : kProducts) {
        if (options.backupProduct != product.name || product.nt != nt) continue;
        EnterProduct(product);
        InstallProgram(product);
        return;
    }
    throw nrv::MachineError("--backup must be seagate or cheyenne, not " + options.backupProduct);
}

// After the payload (the programs) and the registry.
const nrv::InitStepRegistrar kBackupSoftware(62, "backup software", InstallBackupSoftware);

}  // namespace
}  // namespace nrvtool
