// What `nrvmachine init` and `nrvmachine boot` do, assembled from steps that each unit of the
// platform layer (and the tools) register for themselves.
#pragma once

#include <filesystem>
#include <string>

#include "platform/machine/machine.h"

namespace nrv {

struct MachineSetupOptions {
    std::string hardwareFile;        // --hardware FILE, or empty for the default description
    std::string dmiFile;             // --dmi FILE: the DMI service layer's description, or none
    bool snmpExtension = false;      // --snmp-extension: the maker's SNMP extension is installed
    int trapPort = 162;              // --trap-port N: where the SNMP agent sends its traps
    std::string trapVersion = "v1";  // --trap-version v1|v2c|inform: how it sends them
    std::string alertmanagers;       // --alertmanager URL[,URL...]: where it pushes alerts too
    std::string backupProduct;       // --backup seagate|cheyenne: proactive backup software
};

using MachineStep = void (*)(const MachineSetupOptions& options);

// Steps run in ascending order; each may throw MachineError to fail the init or boot.
struct InitStepRegistrar {
    InitStepRegistrar(int order, const char* name, MachineStep step);
};
struct BootStepRegistrar {
    BootStepRegistrar(int order, const char* name, MachineStep step);
};
// Shut-down steps: the session end is played to every window first, then what is left is ended.
struct ShutdownStepRegistrar {
    ShutdownStepRegistrar(int order, const char* name, MachineStep step);
};

// Creates the machine in DIR, selects it for this process and runs every init step. A failed
// step removes nothing the user had: the directory must not hold a machine already.
void InitializeMachine(const std::filesystem::path& dir, const MachineSettings& settings,
                       const MachineSetupOptions& options);
// Runs every boot step on the current machine and marks it booted; false, with nothing done,
// when it is booted already.
bool BootMachine(const MachineSetupOptions& options);
// Whether the machine is booted: from a boot to the next shut-down.
bool MachineIsBooted();
// Runs every shut-down step on the current machine (also one not booted: whatever still runs
// on it is ended) and marks it not booted.
void ShutdownMachine();

// The build's folder of machine DLLs and programs (NRV_PAYLOAD_DIR overrides it). Init installs
// the folder NRV_TEST_PAYLOAD_DIR names as well, when it is set: the tests' own.
std::filesystem::path PayloadDirectory();

}  // namespace nrv
