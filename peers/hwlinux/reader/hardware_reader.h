// The part of the machine's hardware that one request needs, read fresh from the files under
// the root (drives from smartctl's kept reports), in the form the request table answers from.
#pragma once

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "peers/hwlinux/reader/drive_reader.h"
#include "peers/hwlinux/reader/smart_source.h"
#include "peers/hwlinux/reader/state_file.h"
#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"
#include "peers/hwsim/model/request_table.h"

namespace nrv::hwlinux {

class HardwareReader {
public:
    // `stateDir` holds what the library remembers about this machine.
    HardwareReader(std::filesystem::path root, const std::filesystem::path& stateDir);

    // A state with only the section that `request` answers from; `nowSeconds` is machine time.
    hwsim::HardwareState SectionFor(hwsim::Request request, std::int64_t nowSeconds);

    // Everything the library would answer now, item by item, in the shape of a hardware
    // description, with each item's state in words, the files (or smartctl report) it was read
    // from, what this computer lacks and the items that are not normal
    // (hardware_inventory.cpp). Changes nothing the requests remember.
    nlohmann::ordered_json Inventory(std::int64_t nowSeconds);
    // Every section at once, as the tools and the web agent show the machine.
    hwsim::HardwareState Everything(std::int64_t nowSeconds);

private:
    const Drives& DrivesNow(std::int64_t nowSeconds);

    SysTree tree_;
    SmartSource smart_;
    StateFile cover_;
    std::mutex lock_;
    std::shared_ptr<const std::vector<SmartReport>> reports_;  // what `drives_` was made from
    Drives drives_;
};

}  // namespace nrv::hwlinux
