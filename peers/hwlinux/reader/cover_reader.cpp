#include "peers/hwlinux/reader/cover_reader.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/include/nrv/extensions.h"

namespace nrv::hwlinux {
namespace {

using nlohmann::json;

// 1980-01-01 00:00:00: no removal yet.
const hwsim::CoverRemoval kNeverRemoved = {1980, 1, 1, 0, 0, 0, {}};

// Each sensor by its hwmon device's name and its number there ("nct6775/intrusion0").
std::map<std::string, bool> IntrusionAlarms(const SysTree& tree) {
    std::map<std::string, bool> alarms;
    const std::string hwmon = "sys/class/hwmon";
    for (const auto& device : tree.List(hwmon, "hwmon")) {
        const std::string dir = Join(hwmon, device);
        const std::string chip = tree.Text(Join(dir, "name")).value_or(device);
        for (const auto& name : tree.List(dir, "intrusion")) {
            auto stem = StemOf(name, "_alarm");
            if (!stem) continue;
            auto value = tree.Number(Join(dir, name));
            if (value) alarms[chip + "/" + *stem] = *value != 0;
        }
    }
    return alarms;
}

hwsim::CoverRemoval Broken(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    const std::tm* local = MachineLocaltime(&t);
    if (!local) return kNeverRemoved;
    hwsim::CoverRemoval c;
    c.year = static_cast<std::uint16_t>(local->tm_year + 1900);
    c.month = static_cast<std::uint8_t>(local->tm_mon + 1);
    c.day = static_cast<std::uint8_t>(local->tm_mday);
    c.hour = static_cast<std::uint8_t>(local->tm_hour);
    c.minute = static_cast<std::uint8_t>(local->tm_min);
    c.second = static_cast<std::uint8_t>(local->tm_sec);
    return c;
}

}  // namespace

std::optional<hwsim::CoverRemoval> ReadCoverRemoval(const SysTree& tree, const StateFile& state,
                                                    std::int64_t nowSeconds, CoverLook look) {
    auto alarms = IntrusionAlarms(tree);
    if (alarms.empty()) return std::nullopt;
    std::int64_t answered = -1;
    auto change = [&](json& d) {
        json& sensors = d["intrusion"];
        if (!sensors.is_object()) sensors = json::object();
        std::vector<std::string> firstLooks;
        for (const auto& [sensor, set] : alarms) {
            json& s = sensors[sensor];
            const bool firstLook = !s.is_object();
            const bool wasSet = !firstLook && s.value("set", false);
            if (firstLook) s = json::object();
            if (set && !wasSet) s["removedAt"] = nowSeconds;
            if (set && firstLook) firstLooks.push_back(sensor);
            s["set"] = set;
        }
        for (auto& [sensor, s] : sensors.items()) {
            const bool firstLook =
                std::find(firstLooks.begin(), firstLooks.end(), sensor) != firstLooks.end();
            // Set before the first look: answered from the next request on.
            if (look == CoverLook::Request && firstLook) {
                s["answerLater"] = true;
                continue;
            }
            if (look == CoverLook::Request) s.erase("answerLater");
            answered = std::max(answered, s.value("removedAt", std::int64_t{-1}));
        }
    };
    if (look == CoverLook::Request) {
        state.Update(change);
    } else {
        json d = state.Read();
        change(d);
    }
    return answered < 0 ? kNeverRemoved : Broken(answered);
}

}  // namespace nrv::hwlinux
