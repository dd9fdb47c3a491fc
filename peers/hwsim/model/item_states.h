// Every hardware item of a state with the status the library answers for it, whether that is
// normal, the path of the field in a description, and the item's own names: what `nrvmachine
// status` lists as not normal and what the web agent's /metrics exports.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwsim {

struct ItemState {
    std::string
        kind;  // "temperature", "cpu", "ide", "scsi", "memory", "monitor", "battery", "pcCard"
    std::string index;  // "0"; a SCSI device "C/B/T/L"; a monitor condition "0/TMP"
    std::string path;   // the field in a description: "ide/0/status"
    std::uint32_t status = 0;
    bool normal = true;
    std::vector<std::pair<std::string, std::string>> names;  // model, serialNumber, ... (cp1252)
};

// In the order of the sections; monitors have one entry per condition, injected results one
// each (never normal, kind "result").
std::vector<ItemState> ItemStates(const HardwareState& state);

}  // namespace nrv::hwsim
