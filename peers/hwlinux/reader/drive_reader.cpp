#include "peers/hwlinux/reader/drive_reader.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "peers/hwlinux/reader/mount_letters.h"
#include "peers/hwlinux/reader/record_text.h"
#include "peers/hwlinux/reader/smart_fields.h"

namespace nrv::hwlinux {
namespace {

using nlohmann::json;

constexpr std::uint32_t kIdeNormal = 2, kIdeFailurePredicted = 3, kIdeCrcErrors = 4;
constexpr std::uint8_t kScsiNormal = 2, kScsiFailurePredicted = 8;
constexpr std::uint8_t kUltraAtaCrcReporting = 6;

hwsim::IdeDrive IdeDriveOf(const SmartReport& r) {
    using namespace hwsim::layout::ide;
    const json& out = r.output;
    hwsim::IdeDrive d;
    d.present = 1;
    d.monitored = Member(out, "smart_support").value("enabled", true) ? 1 : 0;
    d.capacityMB = CapacityMB(out);
    d.serialNumber = RecordText(TextOf(out, "serial_number"), kSerialNumber);
    d.firmware = RecordText(TextOf(out, "firmware_version"), kFirmware);
    d.model = RecordText(TextOf(out, "model_name"), kModel);
    auto crc = CrcErrorCount(out);
    d.transferMode = crc ? kUltraAtaCrcReporting : 0;
    d.status = kIdeNormal;
    if (crc && r.crcBaseline && *crc > *r.crcBaseline) d.status = kIdeCrcErrors;
    if (!HealthPassed(out)) {
        d.status = kIdeFailurePredicted;
        d.failureCode = FailingAttribute(out);
    }
    return d;
}

// A disk smartctl has no SMART report of: listed from what the kernel says of it.
hwsim::IdeDrive UnmonitoredDriveOf(const SysTree& tree, const SmartReport& r) {
    using namespace hwsim::layout::ide;
    const std::string block = "sys/block/" + r.device;
    hwsim::IdeDrive d;
    d.present = 1;
    d.monitored = 0;
    d.status = kIdeNormal;
    constexpr std::int64_t kSectorsPerMB = 2048;  // the size counts 512-byte sectors
    d.capacityMB = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        tree.Number(Join(block, "size")).value_or(0) / kSectorsPerMB, 0, 0xFFFFFFFF));
    d.model = RecordText(tree.Text(Join(block, "device/model")).value_or(r.device), kModel);
    d.serialNumber = RecordText(tree.Text(Join(block, "serial")).value_or(""), kSerialNumber);
    return d;
}

hwsim::ScsiDevice ScsiDeviceOf(const json& out, std::uint8_t target, std::uint8_t lun) {
    using namespace hwsim::layout::scsi_identification;
    hwsim::ScsiDevice d;
    d.target = target;
    d.lun = lun;
    d.present = 1;
    d.status = HealthPassed(out) ? kScsiNormal : kScsiFailurePredicted;
    d.capacityMB = CapacityMB(out);
    std::string model = TextOf(out, "scsi_vendor");
    const std::string product = TextOf(out, "scsi_product");
    if (!model.empty() && !product.empty()) model += " ";
    model += product;
    if (model.empty()) model = TextOf(out, "model_name");
    d.model = RecordText(model, kModel);
    const std::string revision = TextOf(out, "scsi_revision");
    d.firmware =
        RecordText(revision.empty() ? TextOf(out, "firmware_version") : revision, kFirmware);
    d.serialNumber = RecordText(TextOf(out, "serial_number"), kSerialNumber);
    return d;
}

struct ScsiAddress {
    unsigned host = 0, channel = 0, target = 0, lun = 0;
};

// The kernel names a SCSI device by "host:channel:target:lun".
std::optional<ScsiAddress> AddressOf(const SysTree& tree, const std::string& device) {
    for (const auto& name : tree.List("sys/block/" + device + "/device/scsi_device")) {
        ScsiAddress a;
        char extra = 0;
        if (std::sscanf(name.c_str(), "%u:%u:%u:%u%c", &a.host, &a.channel, &a.target, &a.lun,
                        &extra) == 4)
            return a;
    }
    return std::nullopt;
}

void PlaceScsiDevices(const SysTree& tree, const std::vector<SmartReport>& reports,
                      const std::map<std::string, std::uint32_t>& letters, Drives& d) {
    std::map<unsigned, std::vector<std::pair<ScsiAddress, const SmartReport*>>> hosts;
    for (const auto& r : reports) {
        if (!r.noSmart.empty() || Protocol(r.output) != "SCSI") continue;
        auto a = AddressOf(tree, r.device);
        if (!a || a->channel > 254 || a->target >= hwsim::kScsiTargets ||
            a->lun >= hwsim::kScsiLuns)
            continue;
        hosts[a->host].push_back({*a, &r});
    }
    for (auto& [host, devices] : hosts) {
        hwsim::ScsiController c;
        std::vector<std::vector<const SmartReport*>> sources;
        for (const auto& [a, r] : devices) {
            if (c.buses.size() <= a.channel) {
                c.buses.resize(a.channel + 1);
                sources.resize(a.channel + 1);
            }
            hwsim::ScsiBus& bus = c.buses[a.channel];
            auto& at = bus.byAddress[a.target * hwsim::kScsiLuns + a.lun];
            if (at >= 0) continue;
            at = static_cast<std::int16_t>(bus.devices.size());
            bus.devices.push_back(ScsiDeviceOf(r->output, static_cast<std::uint8_t>(a.target),
                                               static_cast<std::uint8_t>(a.lun)));
            auto letter = letters.find(r->device);
            if (letter != letters.end()) bus.devices.back().driveLetters = letter->second;
            sources[a.channel].push_back(r);
        }
        d.scsi.push_back(std::move(c));
        d.scsiReports.push_back(std::move(sources));
    }
}

}  // namespace

Drives ReadDrives(const SysTree& tree, const std::vector<SmartReport>& reports) {
    std::vector<std::string> disks;
    for (const auto& r : reports) disks.push_back(r.device);
    const auto letters = DriveLetterMasks(tree, disks);
    Drives drives;
    for (const auto& r : reports) {
        std::optional<hwsim::IdeDrive> d;
        if (!r.noSmart.empty())
            d = UnmonitoredDriveOf(tree, r);
        else if (const std::string protocol = Protocol(r.output);
                 protocol == "ATA" || protocol == "NVMe")
            d = IdeDriveOf(r);
        if (!d) continue;
        auto letter = letters.find(r.device);
        if (letter != letters.end()) d->driveLetters = letter->second;
        drives.ide.push_back(std::move(d));
        drives.ideReports.push_back(&r);
    }
    PlaceScsiDevices(tree, reports, letters, drives);
    return drives;
}

}  // namespace nrv::hwlinux
