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
    // The report each drive came from: ideReports[i] for ide[i], scsiReports[c][b][d] for
    // device d of bus b of controller c.
    std::vector<const SmartReport*> ideReports;
    std::vector<std::vector<std::vector<const SmartReport*>>> scsiReports;
};

// An IDE drive whose overall health self-assessment failed reports failure predicted (3); one
// whose UDMA CRC error count has risen above its baseline reports CRC errors (4). A disk
// without SMART is an IDE drive that is not monitored, so the agent polls it for nothing.
// Each drive has the letters of its mounted file systems (mount_letters.h). The drives point
// into `reports`, which must outlive them.
Drives ReadDrives(const SysTree& tree, const std::vector<SmartReport>& reports);

}  // namespace nrv::hwlinux
