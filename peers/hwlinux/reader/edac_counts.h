// Correctable memory error counts of the kernel's EDAC memory controllers
// (/sys/devices/system/edac/mc/mcN): per DIMM (dimmK or rankK), or per chip-select row channel
// (csrowK/chJ) on older drivers, and the errors no DIMM could be named for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "peers/hwlinux/reader/sys_tree.h"

namespace nrv::hwlinux {

struct EdacDimm {
    std::string label;  // often the firmware's locator text, as the platform driver gives it
    std::int64_t correctable = 0;
};

struct EdacController {
    std::vector<EdacDimm> dimms;
    std::int64_t unattributed = 0;  // ce_noinfo_count
};

// Empty when the kernel has no EDAC memory controller.
std::vector<EdacController> ReadEdacControllers(const SysTree& tree);

}  // namespace nrv::hwlinux
