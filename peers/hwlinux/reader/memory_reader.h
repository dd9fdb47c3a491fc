// Memory sockets: the SMBIOS memory devices, with the ECC status of each from the EDAC counts.
#pragma once

#include <optional>
#include <vector>

#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

// A module with at least this many correctable errors since boot has excessive errors.
constexpr std::int64_t kExcessiveCorrectableErrors = 10;

std::vector<std::optional<hwsim::MemoryModule>> ReadMemory(const SysTree& tree);

}  // namespace nrv::hwlinux
