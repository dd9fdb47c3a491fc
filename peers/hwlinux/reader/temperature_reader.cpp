#include "peers/hwlinux/reader/temperature_reader.h"

#include <algorithm>

namespace nrv::hwlinux {
namespace {

constexpr std::uint32_t kNormal = 0, kCritical = 1, kOverMaximum = 2;

// How one reading stands: critical outranks over-maximum, which outranks normal.
int Rank(std::uint32_t status) {
    return status == kCritical ? 2 : status == kOverMaximum ? 1 : 0;
}

struct Reading {
    std::optional<std::int64_t> value, critical, maximum;
    bool criticalAlarm = false, maximumAlarm = false;

    std::uint32_t Status() const {
        auto reached = [&](const std::optional<std::int64_t>& limit) {
            return value && limit && *limit > 0 && *value >= *limit;
        };
        if (criticalAlarm || reached(critical)) return kCritical;
        if (maximumAlarm || reached(maximum)) return kOverMaximum;
        return kNormal;
    }
};

// A zone may have several trip points of one type; the lowest is reached first.
std::optional<std::int64_t> Lowest(const std::optional<std::int64_t>& limit, std::int64_t another) {
    return limit ? std::min(*limit, another) : another;
}

// hwmon: tempN_input with tempN_crit, tempN_max and their alarms, in millidegrees.
void HwmonReadings(const SysTree& tree, std::vector<Reading>& out) {
    const std::string hwmon = "sys/class/hwmon";
    for (const auto& device : tree.List(hwmon, "hwmon")) {
        const std::string dir = Join(hwmon, device);
        for (const auto& name : tree.List(dir, "temp")) {
            auto stem = StemOf(name, "_input");
            if (!stem) continue;
            const std::string base = Join(dir, *stem);
            Reading r;
            r.value = tree.Number(base + "_input");
            r.critical = tree.Number(base + "_crit");
            r.maximum = tree.Number(base + "_max");
            r.criticalAlarm = tree.Number(base + "_crit_alarm").value_or(0) != 0;
            r.maximumAlarm = tree.Number(base + "_max_alarm").value_or(0) != 0;
            if (r.value) out.push_back(r);
        }
    }
}

// Thermal zones: temp, with the trip points of type "critical" and "hot" as the limits.
void ThermalZoneReadings(const SysTree& tree, std::vector<Reading>& out) {
    const std::string thermal = "sys/class/thermal";
    for (const auto& zone : tree.List(thermal, "thermal_zone")) {
        const std::string dir = Join(thermal, zone);
        Reading r;
        r.value = tree.Number(Join(dir, "temp"));
        if (!r.value) continue;
        for (const auto& name : tree.List(dir, "trip_point_")) {
            auto stem = StemOf(name, "_type");
            if (!stem) continue;
            const std::string base = Join(dir, *stem);
            auto type = tree.Text(base + "_type");
            auto limit = tree.Number(base + "_temp");
            if (!type || !limit) continue;
            if (*type == "critical") r.critical = Lowest(r.critical, *limit);
            if (*type == "hot") r.maximum = Lowest(r.maximum, *limit);
        }
        out.push_back(r);
    }
}

}  // namespace

std::optional<hwsim::TemperatureSensor> ReadTemperature(const SysTree& tree) {
    std::vector<Reading> readings;
    HwmonReadings(tree, readings);
    ThermalZoneReadings(tree, readings);
    if (readings.empty()) return std::nullopt;
    hwsim::TemperatureSensor sensor;
    sensor.status = kNormal;
    for (const auto& r : readings)
        if (Rank(r.Status()) > Rank(sensor.status)) sensor.status = r.Status();
    return sensor;
}

}  // namespace nrv::hwlinux
