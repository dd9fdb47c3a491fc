#include "peers/hwsim/model/item_states.h"

namespace nrv::hwsim {
namespace {

// The monitor conditions in the order of their record bytes (467..472).
constexpr const char* kConditionNames[] = {"HDF", "VDF", "VTG", "CRN", "TMP", "IOC"};

std::string Path(const char* list, const std::string& index, const char* field) {
    return std::string(list) + "/" + index + "/" + field;
}

}  // namespace

std::vector<ItemState> ItemStates(const HardwareState& s) {
    std::vector<ItemState> items;
    auto add = [&](ItemState item) { items.push_back(std::move(item)); };
    if (s.temperature)
        add({"temperature",
             "0",
             "temperature/status",
             s.temperature->status,
             s.temperature->status == 0,
             {}});
    for (std::size_t i = 0; i < s.cpus.size(); ++i) {
        if (!s.cpus[i]) continue;
        const auto& c = *s.cpus[i];
        const std::string n = std::to_string(i);
        add({"cpu",
             n,
             Path("cpus", n, "status"),
             c.status,
             c.status == 1 || c.status == 2,
             {{"model", c.model}}});
    }
    for (std::size_t i = 0; i < s.ide.size(); ++i) {
        if (!s.ide[i] || !s.ide[i]->present) continue;
        const auto& d = *s.ide[i];
        const std::string n = std::to_string(i);
        add({"ide",
             n,
             Path("ide", n, "status"),
             d.status,
             d.status == 2,
             {{"model", d.model}, {"serialNumber", d.serialNumber}}});
    }
    for (std::size_t c = 0; c < s.scsi.size(); ++c) {
        if (!s.scsi[c]) continue;
        for (std::size_t b = 0; b < s.scsi[c]->buses.size(); ++b) {
            const auto& devices = s.scsi[c]->buses[b].devices;
            for (std::size_t d = 0; d < devices.size(); ++d) {
                if (!devices[d].present) continue;
                const auto& dev = devices[d];
                add({"scsi",
                     std::to_string(c) + "/" + std::to_string(b) + "/" +
                         std::to_string(dev.target) + "/" + std::to_string(dev.lun),
                     "scsi/" + std::to_string(c) + "/buses/" + std::to_string(b) + "/devices/" +
                         std::to_string(d) + "/status",
                     dev.status,
                     dev.status == 2,
                     {{"model", dev.model}, {"serialNumber", dev.serialNumber}}});
            }
        }
    }
    for (std::size_t i = 0; i < s.memory.size(); ++i) {
        if (!s.memory[i]) continue;
        const auto& m = *s.memory[i];
        const std::string n = std::to_string(i);
        add({"memory",
             n,
             Path("memory", n, "ecc"),
             m.eccStatus,
             m.eccStatus <= 2,
             {{"serialNumber", m.serialNumber}}});
    }
    for (std::size_t i = 0; i < s.monitors.size(); ++i) {
        if (!s.monitors[i] || !s.monitors[i]->present) continue;
        const auto& m = *s.monitors[i];
        const std::string n = std::to_string(i);
        for (std::size_t k = 0; k < std::size(kConditionNames); ++k)
            add({"monitor",
                 n + "/" + kConditionNames[k],
                 Path("monitors", n, "conditions/") + kConditionNames[k],
                 m.conditions[k],
                 m.conditions[k] != 2,
                 {{"model", m.model}, {"serialNumber", m.serialNumber}}});
    }
    for (std::size_t i = 0; i < s.batteries.size(); ++i) {
        if (!s.batteries[i]) continue;
        const auto& b = *s.batteries[i];
        const std::string n = std::to_string(i);
        add({"battery",
             n,
             Path("batteries", n, "status"),
             b.status,
             b.status == 2,
             {{"serialNumber", b.serialNumber}}});
    }
    for (std::size_t i = 0; i < s.pcCardSlots.size(); ++i) {
        if (!s.pcCardSlots[i]) continue;
        const auto& p = *s.pcCardSlots[i];
        const std::string n = std::to_string(i);
        std::vector<std::pair<std::string, std::string>> names;
        if (p.card) names = {{"manufacturer", p.card->manufacturer}, {"product", p.card->product}};
        add({"pcCard", n, Path("pcCardSlots", n, "thermal"), p.thermal, p.thermal == 2, names});
    }
    // A result injected with `hw fail` makes a request fail: not normal either.
    for (std::size_t i = 0; i < s.results.size(); ++i)
        add({"result",
             std::to_string(i),
             "results/" + std::to_string(i),
             s.results[i].result,
             false,
             {}});
    return items;
}

}  // namespace nrv::hwsim
