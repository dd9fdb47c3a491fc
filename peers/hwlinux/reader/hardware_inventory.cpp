// What the Linux hardware library answers, item by item, for `nrvmachine hw show`, `status` and
// the web agent: every section read with the tree's reads traced, so each item says which files
// (or which smartctl report) it came from.
#include <cstdio>

#include "peers/hwlinux/reader/battery_reader.h"
#include "peers/hwlinux/reader/cover_reader.h"
#include "peers/hwlinux/reader/cpu_reader.h"
#include "peers/hwlinux/reader/hardware_reader.h"
#include "peers/hwlinux/reader/memory_reader.h"
#include "peers/hwlinux/reader/monitor_reader.h"
#include "peers/hwlinux/reader/pccard_reader.h"
#include "peers/hwlinux/reader/system_reader.h"
#include "peers/hwlinux/reader/temperature_reader.h"
#include "platform/include/nrv/extensions.h"

namespace nrv::hwlinux {
namespace {

using json = nlohmann::ordered_json;

// The reads one section made, while the object lives.
class TracedSection {
public:
    explicit TracedSection(const SysTree& tree) : tree_(tree) { tree_.TraceInto(&reads_); }
    ~TracedSection() { tree_.TraceInto(nullptr); }
    TracedSection(const TracedSection&) = delete;
    TracedSection& operator=(const TracedSection&) = delete;

    // The files read under `prefix` (all of them for ""), each with what it held.
    json From(const std::string& prefix = "") const {
        json from = json::object();
        for (const auto& [file, value] : reads_)
            if (file.compare(0, prefix.size(), prefix) == 0) from[file] = value;
        return from;
    }

private:
    const SysTree& tree_;
    ReadTrace reads_;
};

std::string Utf8(const std::string& cp1252) {
    return Cp1252ToUtf8(cp1252);
}

const char* Word(std::uint32_t status,
                 std::initializer_list<std::pair<std::uint32_t, const char*>> words) {
    for (const auto& [code, word] : words)
        if (code == status) return word;
    return "unknown";
}

struct Collected {
    json doc = json::object();
    json lacks = json::array();
    json notNormal = json::array();

    void NotNormal(const std::string& path, const std::string& item, const std::string& state) {
        notNormal.push_back({{"path", path}, {"item", item}, {"state", state}});
    }
};

void AddSystem(const SysTree& tree, Collected& c) {
    TracedSection traced(tree);
    const hwsim::SystemInfo s = ReadSystem(tree);
    c.doc["system"] = {{"type", s.type == 2 ? "portable" : "desktop"},
                       {"serialNumber", Utf8(s.serialNumber)},
                       {"from", traced.From()}};
}

void AddTemperature(const SysTree& tree, Collected& c) {
    TracedSection traced(tree);
    auto t = ReadTemperature(tree);
    if (!t) {
        c.lacks.push_back(
            "temperature sensors: no sys/class/hwmon/hwmon*/temp*_input and no "
            "sys/class/thermal/thermal_zone*/temp");
        return;
    }
    const std::string state =
        Word(t->status, {{0, "normal"}, {1, "critical"}, {2, "above its maximum"}});
    c.doc["temperature"] = {{"status", t->status}, {"state", state}, {"from", traced.From()}};
    if (t->status != 0) c.NotNormal("temperature/status", "system temperature", state);
}

void AddCover(const SysTree& tree, const StateFile& cover, std::int64_t now, Collected& c) {
    TracedSection traced(tree);
    auto removal = ReadCoverRemoval(tree, cover, now, CoverLook::Peek);
    if (!removal) {
        c.lacks.push_back(
            "a cover (chassis intrusion) sensor: no sys/class/hwmon/hwmon*/intrusion*_alarm");
        return;
    }
    const json from = traced.From();
    bool set = false;
    for (const auto& [file, value] : from.items())
        set = set || (StemOf(file, "_alarm") && value != "0");
    char date[32];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u:%02u", removal->year, removal->month,
                  removal->day, removal->hour, removal->minute, removal->second);
    const bool never = removal->year == 1980 && removal->month == 1 && removal->day == 1;
    const std::string state = set ? "alarm set" : never ? "never removed" : "alarm clear";
    c.doc["coverRemoval"] = {
        {"removedAt", never ? json() : json(date)}, {"state", state}, {"from", from}};
    if (set) c.NotNormal("coverRemoval", "cover", std::string("alarm set, removed at ") + date);
}

void AddCpus(const SysTree& tree, Collected& c) {
    TracedSection traced(tree);
    auto cpus = ReadCpus(tree);
    json list = json::array();
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        if (!cpus[i]) continue;
        const auto& p = *cpus[i];
        const std::string state = Word(p.status, {{2, "normal"}, {3, "correctable errors"}});
        list.push_back(
            {{"index", i},
             {"item", "cpu " + std::to_string(i) + " (package " + std::to_string(p.socket) + ")"},
             {"status", p.status},
             {"state", state},
             {"model", Utf8(p.model)},
             {"speedMHz", p.speedMHz},
             {"socket", p.socket},
             {"from", traced.From()}});
        if (p.status != 2)
            c.NotNormal("cpus/" + std::to_string(i) + "/status", list.back()["item"], state);
    }
    if (list.empty()) c.lacks.push_back("processors: no physical id in proc/cpuinfo");
    c.doc["cpus"] = list;
}

json DriveFrom(const SmartReport& r, bool live) {
    if (!r.noSmart.empty()) return {{"sys/block/" + r.device, "no SMART"}};
    return {{live ? "smartctl --json=c --all /dev/" + r.device : "smartctl/" + r.device + ".json",
             "smartctl report"}};
}

std::string LettersOf(std::uint32_t mask) {
    std::string letters;
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) letters += std::string(1, static_cast<char>('A' + i)) + ":";
    return letters;
}

void AddDrives(const Drives& d, bool live, Collected& c) {
    json ide = json::array();
    for (std::size_t i = 0; i < d.ide.size(); ++i) {
        const auto& drive = *d.ide[i];
        const SmartReport& r = *d.ideReports[i];
        const std::string item = "ide " + std::to_string(i) + " (" + r.device + ")";
        std::string state =
            drive.monitored
                ? Word(drive.status,
                       {{2, "normal"}, {3, "failure predicted"}, {4, "Ultra ATA CRC errors"}})
                : "no SMART";
        json j = {{"index", i},
                  {"item", item},
                  {"status", drive.status},
                  {"state", state},
                  {"monitored", drive.monitored},
                  {"model", Utf8(drive.model)},
                  {"serialNumber", Utf8(drive.serialNumber)},
                  {"capacityMB", drive.capacityMB},
                  {"driveLetters", LettersOf(drive.driveLetters)},
                  {"from", DriveFrom(r, live)}};
        if (!r.noSmart.empty()) j["noSmart"] = r.noSmart + "; the agent does not poll it";
        ide.push_back(j);
        if (drive.monitored && drive.status != 2)
            c.NotNormal("ide/" + std::to_string(i) + "/status", item, state);
    }
    c.doc["ide"] = ide;
    json scsi = json::array();
    for (std::size_t ci = 0; ci < d.scsi.size(); ++ci) {
        json buses = json::array();
        for (std::size_t b = 0; b < d.scsi[ci]->buses.size(); ++b) {
            json devices = json::array();
            const auto& list = d.scsi[ci]->buses[b].devices;
            for (std::size_t k = 0; k < list.size(); ++k) {
                const auto& dev = list[k];
                const SmartReport& r = *d.scsiReports[ci][b][k];
                const std::string item = "scsi " + std::to_string(ci) + "/" + std::to_string(b) +
                                         "/" + std::to_string(dev.target) + "/" +
                                         std::to_string(dev.lun) + " (" + r.device + ")";
                const std::string state =
                    Word(dev.status, {{2, "normal"}, {8, "failure predicted"}});
                devices.push_back({{"item", item},
                                   {"target", dev.target},
                                   {"lun", dev.lun},
                                   {"status", dev.status},
                                   {"state", state},
                                   {"model", Utf8(dev.model)},
                                   {"serialNumber", Utf8(dev.serialNumber)},
                                   {"capacityMB", dev.capacityMB},
                                   {"driveLetters", LettersOf(dev.driveLetters)},
                                   {"from", DriveFrom(r, live)}});
                if (dev.status != 2)
                    c.NotNormal("scsi/" + std::to_string(ci) + "/buses/" + std::to_string(b) +
                                    "/devices/" + std::to_string(k) + "/status",
                                item, state);
            }
            buses.push_back({{"devices", devices}});
        }
        scsi.push_back({{"buses", buses}});
    }
    c.doc["scsi"] = scsi;
    if (ide.empty() && scsi.empty())
        c.lacks.push_back("disks: no sd, hd, nvme, vd, xvd or mmcblk device in sys/block");
}

void AddMemory(const SysTree& tree, Collected& c) {
    TracedSection traced(tree);
    auto memory = ReadMemory(tree);
    json list = json::array();
    bool ecc = false;
    for (std::size_t i = 0; i < memory.size(); ++i) {
        if (!memory[i]) continue;
        const auto& m = *memory[i];
        ecc = ecc || m.eccStatus != 1;
        const std::string state = Word(m.eccStatus, {{1, m.sizeMB ? "no ECC report" : "empty"},
                                                     {2, "normal"},
                                                     {3, "excessive correctable errors"},
                                                     {4, "correctable errors on no named module"}});
        const std::string item = "memory " + std::to_string(i);
        list.push_back({{"index", i},
                        {"item", item},
                        {"sizeMB", m.sizeMB},
                        {"ecc", m.eccStatus},
                        {"state", state},
                        {"serialNumber", Utf8(m.serialNumber)}});
        if (m.eccStatus > 2) c.NotNormal("memory/" + std::to_string(i) + "/ecc", item, state);
    }
    const json from = traced.From();
    for (auto& m : list) m["from"] = from;
    if (list.empty())
        c.lacks.push_back(
            "memory sockets: no SMBIOS memory devices (sys/firmware/dmi/entries/17-*)");
    else if (!ecc)
        c.lacks.push_back("ECC counts: no EDAC memory controller (sys/devices/system/edac/mc)");
    c.doc["memory"] = list;
}

void AddMonitors(const SysTree& tree, Collected& c) {
    TracedSection traced(tree);
    std::vector<std::string> outputs;
    auto monitors = ReadMonitors(tree, &outputs);
    json list = json::array();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const auto& m = *monitors[i];
        list.push_back({{"index", i},
                        {"item", "monitor " + std::to_string(i) + " (" + outputs[i] + ")"},
                        {"state", "no condition reports (EDID has none)"},
                        {"model", Utf8(m.model)},
                        {"manufacturer", Utf8(m.manufacturer)},
                        {"serialNumber", Utf8(m.serialNumber)},
                        {"from", traced.From("sys/class/drm/" + outputs[i] + "/")}});
    }
    if (list.empty()) c.lacks.push_back("monitors: no connected output with EDID in sys/class/drm");
    c.doc["monitors"] = list;
}

void AddBatteries(const SysTree& tree, Collected& c) {
    TracedSection traced(tree);
    std::vector<std::string> names;
    auto batteries = ReadBatteries(tree, &names);
    json list = json::array();
    for (std::size_t i = 0; i < batteries.size(); ++i) {
        // The alert texts count batteries from 1.
        const std::string item = "battery " + std::to_string(i + 1) + " (" + names[i] + ")";
        const json from = traced.From("sys/class/power_supply/" + names[i] + "/");
        if (!batteries[i]) {
            list.push_back(
                {{"index", i}, {"item", item}, {"state", "not in its bay"}, {"from", from}});
            continue;
        }
        const auto& b = *batteries[i];
        const std::string state =
            Word(b.status, {{2, "normal"}, {3, "degraded"}, {4, "charge failure"}, {5, "failed"}});
        list.push_back({{"index", i},
                        {"item", item},
                        {"status", b.status},
                        {"state", state},
                        {"serialNumber", Utf8(b.serialNumber)},
                        {"designCapacity", b.designCapacity},
                        {"fullChargeCapacity", b.fullChargeCapacity},
                        {"from", from}});
        if (b.status != 2) c.NotNormal("batteries/" + std::to_string(i) + "/status", item, state);
    }
    if (list.empty()) c.lacks.push_back("batteries: no power_supply of type Battery");
    c.doc["batteries"] = list;
}

void AddPcCards(const SysTree& tree, Collected& c) {
    TracedSection traced(tree);
    auto slots = ReadPcCardSlots(tree);
    json list = json::array();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) continue;
        const auto& s = *slots[i];
        list.push_back(
            {{"index", i},
             {"item", "pcCardSlot " + std::to_string(i)},
             {"thermal", s.thermal},
             {"state", "safe (the kernel reports no slot temperature)"},
             {"card", s.card ? json{{"manufacturer", Utf8(s.card->manufacturer)},
                                    {"product", Utf8(s.card->product)}}
                             : json()},
             {"from", traced.From("sys/bus/pcmcia/devices/" + std::to_string(i) + ".0/")}});
    }
    if (list.empty()) c.lacks.push_back("PC Card slots: no sys/class/pcmcia_socket");
    c.doc["pcCardSlots"] = list;
}

}  // namespace

json HardwareReader::Inventory(std::int64_t nowSeconds) {
    Collected c;
    AddSystem(tree_, c);
    AddTemperature(tree_, c);
    AddCover(tree_, cover_, nowSeconds, c);
    AddCpus(tree_, c);
    {
        std::lock_guard guard(lock_);
        AddDrives(DrivesNow(nowSeconds), tree_.Root() == "/", c);
    }
    AddMemory(tree_, c);
    AddMonitors(tree_, c);
    AddBatteries(tree_, c);
    AddPcCards(tree_, c);
    c.doc["source"] = {{"kind", "linux"}, {"root", tree_.Root().string()}};
    c.doc["lacks"] = c.lacks;
    c.doc["notNormal"] = c.notNormal;
    return c.doc;
}

hwsim::HardwareState HardwareReader::Everything(std::int64_t nowSeconds) {
    hwsim::HardwareState s;
    s.system = ReadSystem(tree_);
    s.temperature = ReadTemperature(tree_);
    s.coverRemoval = ReadCoverRemoval(tree_, cover_, nowSeconds, CoverLook::Peek);
    s.cpus = ReadCpus(tree_);
    {
        std::lock_guard guard(lock_);
        const Drives& d = DrivesNow(nowSeconds);
        s.ide = d.ide;
        s.scsi = d.scsi;
    }
    s.memory = ReadMemory(tree_);
    s.monitors = ReadMonitors(tree_);
    s.batteries = ReadBatteries(tree_);
    s.pcCardSlots = ReadPcCardSlots(tree_);
    return s;
}

}  // namespace nrv::hwlinux
