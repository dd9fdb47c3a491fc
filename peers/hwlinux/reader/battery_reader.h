// Batteries: the power_supply devices of type "Battery", in name order (BAT0, BAT1, ...).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

// A battery the kernel lists but that is not in its bay ("present" 0) is a gap: no item there.
// `names`, when given, gets each position's power_supply name (BAT0, ...).
std::vector<std::optional<hwsim::Battery>> ReadBatteries(const SysTree& tree,
                                                         std::vector<std::string>* names = nullptr);

// A battery that holds less than this share (in percent) of its design capacity is degraded.
constexpr std::int64_t kDegradedBelowPercent = 80;

}  // namespace nrv::hwlinux
