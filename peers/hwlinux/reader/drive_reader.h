// Hard drives from smartctl's reports: ATA and NVMe drives as IDE drives, in device order;
// SCSI drives at their SCSI address (host, channel, target, LUN), hosts numbered as controllers
// from 0 in ascending order.
#pragma once

#include <optional>
#include <vector>

#include "peers/hwlinux/reader/smart_source.h"
#include "peers/hwlinux/reader/sys_tree.h"
#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwlinux {

struct Drives {
    std::vector<std::optional<hwsim::IdeDrive>> ide;
    std::vector<std::optional<hwsim::ScsiController>> scsi;
};

// An IDE drive whose overall health self-assessment failed reports failure predicted (3); one
// whose UDMA CRC error count has risen above its baseline reports CRC errors (4).
Drives ReadDrives(const SysTree& tree, const std::vector<SmartReport>& reports);

}  // namespace nrv::hwlinux
