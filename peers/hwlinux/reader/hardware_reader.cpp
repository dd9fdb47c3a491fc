#include "peers/hwlinux/reader/hardware_reader.h"

#include "peers/hwlinux/reader/battery_reader.h"
#include "peers/hwlinux/reader/cover_reader.h"
#include "peers/hwlinux/reader/cpu_reader.h"
#include "peers/hwlinux/reader/memory_reader.h"
#include "peers/hwlinux/reader/monitor_reader.h"
#include "peers/hwlinux/reader/pccard_reader.h"
#include "peers/hwlinux/reader/system_reader.h"
#include "peers/hwlinux/reader/temperature_reader.h"

namespace nrv::hwlinux {

using hwsim::Request;

HardwareReader::HardwareReader(std::filesystem::path root, const std::filesystem::path& stateDir)
    : tree_(std::move(root)),
      smart_(tree_, stateDir / "nrvhci-linux-drives.json"),
      cover_(stateDir / "nrvhci-linux-cover.json") {}

const Drives& HardwareReader::DrivesNow(std::int64_t nowSeconds) {
    // The SCSI address walk asks hundreds of times per poll: the drives are placed once per
    // refresh of the reports.
    auto reports = smart_.Reports(nowSeconds);
    if (reports != reports_) {
        drives_ = ReadDrives(tree_, *reports);
        reports_ = std::move(reports);
    }
    return drives_;
}

hwsim::HardwareState HardwareReader::SectionFor(Request request, std::int64_t nowSeconds) {
    hwsim::HardwareState s;
    switch (request) {
        case Request::CpuRecord:
        case Request::CpuStatus:
            s.cpus = ReadCpus(tree_);
            break;
        case Request::IdeRecord: {
            std::lock_guard guard(lock_);
            s.ide = DrivesNow(nowSeconds).ide;
            break;
        }
        case Request::ScsiBusCount:
        case Request::ScsiIdentification:
        case Request::ScsiPresence:
        case Request::ScsiStatus: {
            std::lock_guard guard(lock_);
            s.scsi = DrivesNow(nowSeconds).scsi;
            break;
        }
        case Request::MemoryRecord:
        case Request::EccStatus:
            s.memory = ReadMemory(tree_);
            break;
        case Request::SystemRecord:
        case Request::SystemSerial:
            s.system = ReadSystem(tree_);
            break;
        case Request::Temperature:
            s.temperature = ReadTemperature(tree_);
            break;
        case Request::MonitorRecord:
            s.monitors = ReadMonitors(tree_);
            break;
        case Request::CoverRemoval:
            s.coverRemoval = ReadCoverRemoval(tree_, cover_, nowSeconds);
            break;
        case Request::BatteryRecord:
        case Request::BatteryStatus:
            s.batteries = ReadBatteries(tree_);
            break;
        case Request::PcCardRecord:
        case Request::PcCardSlot:
        case Request::PcCardThermal:
            s.pcCardSlots = ReadPcCardSlots(tree_);
            break;
    }
    return s;
}

}  // namespace nrv::hwlinux
