// Monitors: the connected outputs of the kernel's display drivers (/sys/class/drm/cardN-OUTPUT)
// described by their EDID. EDID carries no condition reports, so every condition byte stays 0.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

struct EdidIdentity {
    std::string manufacturer;  // the three-letter vendor code
    std::string model;         // the monitor name descriptor, else the product code in hex
    std::string serialNumber;  // the serial number descriptor, else the serial number field
};

// None when the bytes are not an EDID base block.
std::optional<EdidIdentity> ParseEdid(const std::string& bytes);

// `outputs`, when given, gets each monitor's output name (card0-DP-1, ...).
std::vector<std::optional<hwsim::Monitor>> ReadMonitors(
    const SysTree& tree, std::vector<std::string>* outputs = nullptr);

}  // namespace nrv::hwlinux
