// What smartctl says about each drive, at most one interval old. On the machine itself (root
// "/") the library runs `smartctl --json=c --all /dev/NAME` for every disk of /sys/block; under
// another root it reads the saved output, ROOT/smartctl/NAME.json. Either way the answers are
// kept for the interval, in the machine's state, so that polling costs no drive commands and
// a restarted agent does not run smartctl again before its time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "peers/hwlinux/reader/state_file.h"
#include "peers/hwlinux/reader/sys_tree.h"

namespace nrv::hwlinux {

// As often as smartd checks its drives by default.
constexpr std::int64_t kSmartIntervalSeconds = 1800;
// One smartctl run may take this long; a drive that does not answer by then is left out.
constexpr std::chrono::milliseconds kSmartctlLimit{10000};

struct SmartReport {
    std::string device;  // the /sys/block name: "sda", "nvme0n1"
    nlohmann::json output;
    // Why the drive has no SMART report (virtio and most virtual disks have no SMART); empty
    // when `output` is smartctl's report.
    std::string noSmart;
    // The drive's UDMA CRC error count when the library first saw it.
    std::optional<std::int64_t> crcBaseline;
};

// The disks of /sys/block a person would call disks: sd*, hd*, nvme*n*, vd*, xvd* and
// mmcblk*, not removable (not loop, zram, ram or dm devices).
std::vector<std::string> Disks(const SysTree& tree);

// The output of `smartctl --json=c --all /dev/NAME`; none when it did not run or said nothing
// usable.
std::optional<nlohmann::json> RunSmartctl(const std::string& program, const std::string& device,
                                          std::chrono::milliseconds limit);

class SmartSource {
public:
    SmartSource(const SysTree& tree, std::filesystem::path statePath);

    // Every drive's report, in device order, refreshed when the stored ones are an interval old (or
    // from the future of a clock that was set back). The same reports come back as the same object
    // until they are refreshed.
    std::shared_ptr<const std::vector<SmartReport>> Reports(std::int64_t nowSeconds);

private:
    // The usable reports by device, and why each other disk has none.
    std::pair<nlohmann::json, nlohmann::json> Collect() const;
    bool Fresh(std::int64_t nowSeconds) const;
    std::shared_ptr<const std::vector<SmartReport>> MakeReports() const;

    const SysTree& tree_;
    StateFile state_;
    std::mutex lock_;
    bool loaded_ = false;
    std::int64_t runAt_ = 0;
    nlohmann::json drives_ = nlohmann::json::object();
    nlohmann::json noSmart_ = nlohmann::json::object();  // device: why it has no report
    nlohmann::json crcBaselines_ = nlohmann::json::object();
    std::shared_ptr<const std::vector<SmartReport>> reports_;
};

}  // namespace nrv::hwlinux
