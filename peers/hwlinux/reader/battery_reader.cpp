#include "peers/hwlinux/reader/battery_reader.h"

#include <algorithm>

#include "peers/hwlinux/reader/record_text.h"

namespace nrv::hwlinux {
namespace {

constexpr std::uint8_t kNormal = 2, kDegraded = 3, kChargeFailure = 4, kFailed = 5;
const std::string kPowerSupply = "sys/class/power_supply";

// Health texts of the kernel's power supply class.
bool IsFailedHealth(const std::string& health) {
    return health == "Dead" || health == "Unspecified failure";
}
bool IsChargeFault(const std::string& health) {
    static const char* const kFaults[] = {
        "Over voltage",         "Overheat", "Cold", "Over current", "Safety timer expire",
        "Watchdog timer expire"};
    return std::any_of(std::begin(kFaults), std::end(kFaults),
                       [&](const char* f) { return health == f; });
}

bool MainsOnline(const SysTree& tree) {
    for (const auto& name : tree.List(kPowerSupply)) {
        const std::string dir = Join(kPowerSupply, name);
        if (tree.Text(Join(dir, "type")).value_or("") == "Mains" &&
            tree.Number(Join(dir, "online")).value_or(0) == 1)
            return true;
    }
    return false;
}

// On mains, not charging, and well below where charging would stop: the charger has given up.
bool NotChargingOnMains(const SysTree& tree, const std::string& dir, bool mains) {
    if (!mains || tree.Text(Join(dir, "status")).value_or("") != "Not charging") return false;
    auto capacity = tree.Number(Join(dir, "capacity"));
    std::int64_t stopAt = tree.Number(Join(dir, "charge_control_end_threshold")).value_or(100);
    return capacity && *capacity + 5 < stopAt;
}

// The capacities in mWh (energy_*) or mAh (charge_*), whichever the battery reports.
void ReadCapacities(const SysTree& tree, const std::string& dir, hwsim::Battery& b) {
    for (const char* unit : {"energy", "charge"}) {
        auto design = tree.Number(Join(dir, std::string(unit) + "_full_design"));
        auto full = tree.Number(Join(dir, std::string(unit) + "_full"));
        if (!design && !full) continue;
        auto milli = [](std::optional<std::int64_t> micro) {
            return static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(micro.value_or(0) / 1000, 0, 0xFFFFFFFF));
        };
        b.designCapacity = milli(design);
        b.fullChargeCapacity = milli(full);
        return;
    }
}

std::uint8_t StatusOf(const SysTree& tree, const std::string& dir, const hwsim::Battery& b,
                      bool mains) {
    const std::string health = tree.Text(Join(dir, "health")).value_or("");
    if (IsFailedHealth(health)) return kFailed;
    if (IsChargeFault(health) || NotChargingOnMains(tree, dir, mains)) return kChargeFailure;
    if (b.designCapacity > 0 && std::int64_t{b.fullChargeCapacity} * 100 <
                                    std::int64_t{b.designCapacity} * kDegradedBelowPercent)
        return kDegraded;
    return kNormal;
}

}  // namespace

std::vector<std::optional<hwsim::Battery>> ReadBatteries(const SysTree& tree,
                                                         std::vector<std::string>* names) {
    std::vector<std::optional<hwsim::Battery>> batteries;
    const bool mains = MainsOnline(tree);
    for (const auto& name : tree.List(kPowerSupply)) {
        const std::string dir = Join(kPowerSupply, name);
        if (tree.Text(Join(dir, "type")).value_or("") != "Battery") continue;
        if (names) names->push_back(name);
        if (tree.Number(Join(dir, "present")).value_or(1) == 0) {
            batteries.emplace_back();
            continue;
        }
        hwsim::Battery b;
        b.serialNumber = RecordText(tree.Text(Join(dir, "serial_number")).value_or(""),
                                    hwsim::layout::battery::kSerialNumber);
        ReadCapacities(tree, dir, b);
        b.status = StatusOf(tree, dir, b, mains);
        batteries.push_back(std::move(b));
    }
    return batteries;
}

}  // namespace nrv::hwlinux
