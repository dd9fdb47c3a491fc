// The system record: portable or desktop, and the serial number, from the firmware's DMI tables.
#pragma once

#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

// Portable (type 2, so battery and PC Card alerts apply) when the chassis is a portable kind
// or the machine has a battery; desktop (1) otherwise.
hwsim::SystemInfo ReadSystem(const SysTree& tree);

}  // namespace nrv::hwlinux
