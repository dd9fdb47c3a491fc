// Processors: one item per physical package of /proc/cpuinfo, in package order, with the
// machine check counts of /proc/interrupts for its logical processors.
#pragma once

#include <optional>
#include <vector>

#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

// Status 3 (correctable errors) once any logical processor of the package has counted a
// machine check exception, a threshold interrupt or a deferred error; 2 otherwise.
std::vector<std::optional<hwsim::Cpu>> ReadCpus(const SysTree& tree);

}  // namespace nrv::hwlinux
