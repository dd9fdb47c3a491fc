// PC Card slots: the kernel's PCMCIA sockets (/sys/class/pcmcia_socket/pcmcia_socketN, slot N),
// with the card of each described by the identification strings of its first function
// (/sys/bus/pcmcia/devices/N.0). The kernel reports no slot temperature: every slot is safe.
#pragma once

#include <optional>
#include <vector>

#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

std::vector<std::optional<hwsim::PcCardSlot>> ReadPcCardSlots(const SysTree& tree);

}  // namespace nrv::hwlinux
