// The hardware of the selected machine as its hardware library answers now, whichever library
// it has: the description's (hardware.json, its timeline applied) or the Linux one
// (hardware-linux.json). What `nrvmachine status`, `info`, `hw show` and the web agent show.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

struct MachineHardware {
    // "description" (hardware.json) or "linux" (hardware-linux.json).
    std::string kind;
    // In words: "the hardware description hardware.json" or "this Linux computer (/)".
    std::string source;
    std::optional<hwsim::HardwareState> state;  // none when it cannot be read
    std::string error;                          // why not
    nlohmann::ordered_json inventory;           // the Linux library's, else null
};

// The Linux machine a machine's hardware library reads, or none when it has a description.
bool MachineReadsLinux();

// Reads the machine's hardware now. A Linux machine's answer has its inventory too.
MachineHardware ReadMachineHardware(bool withInventory = false);

}  // namespace nrv::hwlinux
