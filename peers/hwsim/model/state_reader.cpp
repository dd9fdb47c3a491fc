#include "peers/hwsim/model/state_reader.h"

#include "peers/hwsim/model/record_layout.h"

namespace nrv::hwsim {
namespace {

constexpr std::uint32_t kU8 = 0xFF, kU16 = 0xFFFF, kU32 = 0xFFFFFFFFu;

constexpr NamedValue kCpuStatus[] = {{"absent", 1}, {"normal", 2}, {"correctable-errors", 3}};
constexpr NamedValue kIdeStatus[] = {{"normal", 2}, {"failure-predicted", 3}, {"crc-errors", 4}};
constexpr NamedValue kEccStatus[] = {
    {"absent", 1}, {"normal", 2}, {"excessive-errors", 3}, {"excessive-errors-unidentified", 4}};
constexpr NamedValue kFormFactor[] = {{"SIMM", 0},   {"PCMCIA", 1}, {"NORVEL", 2}, {"DIMM", 3},
                                      {"SODIMM", 4}, {"RIMM", 5},   {"SRIMM", 6}};
constexpr NamedValue kSystemType[] = {{"desktop", 1}, {"portable", 2}};
constexpr NamedValue kTemperature[] = {{"normal", 0}, {"critical", 1}};
constexpr NamedValue kCondition[] = {{"not-reported", 0}, {"normal", 1}, {"fault", 2}};
constexpr NamedValue kScsiStatus[] = {{"normal", 2}, {"failure-predicted", 8}};
constexpr NamedValue kBatteryStatus[] = {
    {"normal", 2}, {"degraded", 3}, {"charge-failure", 4}, {"failed", 5}};
constexpr NamedValue kThermal[] = {{"safe", 2}, {"warning", 3}, {"critical", 4}};
constexpr NamedValue kPower[] = {{"off", 0}, {"on", 1}};

// Monitor conditions by mnemonic, with their byte in the record.
struct ConditionByte {
    const char* mnemonic;
    std::uint32_t offset;
};
constexpr ConditionByte kConditions[] = {{"HDF", 467}, {"VDF", 468}, {"VTG", 469},
                                         {"CRN", 470}, {"TMP", 471}, {"IOC", 472}};

std::string Text(FieldReader& r, const char* key, layout::TextField field) {
    return r.Text(key, field.MaxBytes());
}

template <class T, class ReadOne>
std::vector<std::optional<T>> ReadItems(FieldReader& owner, const char* key, std::size_t maxItems,
                                        Issues& issues, ReadOne readOne) {
    std::vector<std::optional<T>> items;
    const Json* list = owner.Field(key);
    if (!list) return items;
    JsonPath at = owner.Path().Child(key);
    if (!list->is_array()) {
        owner.Report(at, "must be a list");
        return items;
    }
    if (list->size() > maxItems) {
        owner.Report(at, "holds " + std::to_string(list->size()) + " items; at most " +
                             std::to_string(maxItems) + " are possible");
        return items;
    }
    items.resize(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].is_null()) continue;
        FieldReader r((*list)[i], at.Child(i), issues);
        if (!r.IsObject()) continue;
        items[i] = readOne(r);
        r.Finish();
    }
    return items;
}

template <class T, class ReadOne>
std::optional<T> ReadSection(FieldReader& owner, const char* key, Issues& issues, ReadOne readOne) {
    const Json* v = owner.Field(key);
    if (!v) return std::nullopt;
    FieldReader r(*v, owner.Path().Child(key), issues);
    if (!r.IsObject()) return std::nullopt;
    T item = readOne(r);
    r.Finish();
    return item;
}

// "4.36": decimal major and minor, each 0..65535.
bool ParseVersionText(const std::string& text, DWORD& major, DWORD& minor) {
    DWORD* part = &major;
    int digits = 0;
    for (char c : text) {
        if (c == '.' && part == &major && digits > 0) {
            part = &minor;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 5) {
            *part = *part * 10 + static_cast<DWORD>(c - '0');
            ++digits;
        } else {
            return false;
        }
    }
    return part == &minor && digits > 0 && major <= kU16 && minor <= kU16;
}

DWORD ReadVersion(FieldReader& top) {
    const Json* v = top.Field("version");
    if (!v) return 0x40024;
    if (v->is_string()) {
        DWORD major = 0, minor = 0;
        if (ParseVersionText(v->get<std::string>(), major, minor)) return major << 16 | minor;
    } else {
        std::uint64_t n = 0;
        if (ReadWholeNumber(*v, kU32, n)) return static_cast<DWORD>(n);
    }
    top.Report(top.Path().Child("version"),
               "must be \"MAJOR.MINOR\" (such as \"4.36\") or a number");
    return 0x40024;
}

Cpu ReadCpu(FieldReader& r) {
    Cpu c;
    c.status = static_cast<std::uint8_t>(r.Named("status", kCpuStatus, kU8, 2));
    c.speedMHz = r.Number("speedMHz", kU32, 0);
    c.stepping = static_cast<std::uint8_t>(r.Number("stepping", kU8, 0));
    c.infoByte = static_cast<std::uint8_t>(r.Number("infoByte", kU8, 0));
    c.socket = r.Number("socket", kU32, 0);
    c.model = Text(r, "model", layout::cpu::kModel);
    c.raw = r.Raw({Request::CpuRecord, Request::CpuStatus});
    return c;
}

IdeDrive ReadIde(FieldReader& r) {
    IdeDrive d;
    d.present = r.Flag("present", 1, kU32, 1);
    d.monitored = r.Flag("monitored", 1, kU32, 1);
    d.status = r.Named("status", kIdeStatus, kU32, 2);
    d.driveLetters = r.DriveLetters("driveLetters");
    d.transferMode = static_cast<std::uint8_t>(r.Flag("ultraAta", 6, kU8, 0));
    d.capacityMB = r.Number("capacityMB", kU32, 0);
    d.failureCode = static_cast<std::uint8_t>(r.Number("failureCode", kU8, 0));
    d.serialNumber = Text(r, "serialNumber", layout::ide::kSerialNumber);
    d.firmware = Text(r, "firmware", layout::ide::kFirmware);
    d.model = Text(r, "model", layout::ide::kModel);
    d.raw = r.Raw({Request::IdeRecord});
    return d;
}

MemoryModule ReadMemory(FieldReader& r) {
    MemoryModule m;
    m.sizeMB = static_cast<std::uint8_t>(r.Number("sizeMB", kU8, 0));
    m.formFactor = static_cast<std::uint8_t>(r.Named("formFactor", kFormFactor, kU8, 3));
    m.speedNs = static_cast<std::uint8_t>(r.Number("speedNs", kU8, 0));
    m.serialNumber = Text(r, "serialNumber", layout::memory::kSerialNumber);
    m.eccStatus = static_cast<std::uint8_t>(r.Named("ecc", kEccStatus, kU8, 1));
    m.raw = r.Raw({Request::MemoryRecord, Request::EccStatus});
    return m;
}

SystemInfo ReadSystem(FieldReader& r) {
    SystemInfo s;
    s.type = static_cast<std::uint8_t>(r.Named("type", kSystemType, kU8, 1));
    s.serialNumber = Text(r, "serialNumber", layout::system_record::kSerialNumber);
    s.raw = r.Raw({Request::SystemRecord, Request::SystemSerial});
    return s;
}

TemperatureSensor ReadTemperature(FieldReader& r) {
    TemperatureSensor t;
    t.status = r.Named("status", kTemperature, kU32, 0);
    t.raw = r.Raw({Request::Temperature});
    return t;
}

CoverRemoval ReadCover(FieldReader& r) {
    CoverRemoval c;
    c.year = static_cast<std::uint16_t>(r.Number("year", kU16, 0));
    c.month = static_cast<std::uint8_t>(r.Number("month", kU8, 0));
    c.day = static_cast<std::uint8_t>(r.Number("day", kU8, 0));
    c.hour = static_cast<std::uint8_t>(r.Number("hour", kU8, 0));
    c.minute = static_cast<std::uint8_t>(r.Number("minute", kU8, 0));
    c.second = static_cast<std::uint8_t>(r.Number("second", kU8, 0));
    c.raw = r.Raw({Request::CoverRemoval});
    return c;
}

Monitor ReadMonitor(FieldReader& r, Issues& issues) {
    Monitor m;
    m.present = r.Flag("present", 1, kU32, 1);
    if (const Json* conditions = r.Field("conditions")) {
        FieldReader c(*conditions, r.Path().Child("conditions"), issues);
        for (const auto& cond : kConditions)
            m.conditions[cond.offset - layout::monitor::kConditions] =
                static_cast<std::uint8_t>(c.Named(cond.mnemonic, kCondition, kU8, 0));
        c.Finish();
    }
    m.model = Text(r, "model", layout::monitor::kModel);
    m.serialNumber = Text(r, "serialNumber", layout::monitor::kSerialNumber);
    m.manufacturer = Text(r, "manufacturer", layout::monitor::kManufacturer);
    m.raw = r.Raw({Request::MonitorRecord});
    return m;
}

ScsiDevice ReadScsiDevice(FieldReader& r) {
    ScsiDevice d;
    if (!r.Field("target")) r.Report(r.Path().Child("target"), "is needed (0..15)");
    d.target = static_cast<std::uint8_t>(r.Number("target", kScsiTargets - 1, 0));
    d.lun = static_cast<std::uint8_t>(r.Number("lun", kScsiLuns - 1, 0));
    d.present = r.Flag("present", 1, kU32, 1);
    d.status = static_cast<std::uint8_t>(r.Named("status", kScsiStatus, kU8, 2));
    d.capacityMB = r.Number("capacityMB", kU32, 0);
    d.driveLetters = r.DriveLetters("driveLetters");
    d.model = Text(r, "model", layout::scsi_identification::kModel);
    d.firmware = Text(r, "firmware", layout::scsi_identification::kFirmware);
    d.serialNumber = Text(r, "serialNumber", layout::scsi_identification::kSerialNumber);
    d.failureCode = static_cast<std::uint16_t>(r.Number("failureCode", kU16, 0));
    d.raw = r.Raw({Request::ScsiIdentification, Request::ScsiPresence, Request::ScsiStatus});
    return d;
}

ScsiBus ReadScsiBus(FieldReader& r, Issues& issues) {
    ScsiBus bus;
    auto devices = ReadItems<ScsiDevice>(r, "devices", kScsiTargets * kScsiLuns, issues,
                                         [](FieldReader& d) { return ReadScsiDevice(d); });
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!devices[i]) continue;
        auto& slot = bus.byAddress[devices[i]->target * kScsiLuns + devices[i]->lun];
        if (slot >= 0) {
            r.Report(r.Path().Child("devices").Child(i),
                     "target " + std::to_string(devices[i]->target) + " LUN " +
                         std::to_string(devices[i]->lun) + " is already taken");
            continue;
        }
        slot = static_cast<std::int16_t>(bus.devices.size());
        bus.devices.push_back(std::move(*devices[i]));
    }
    return bus;
}

ScsiController ReadScsiController(FieldReader& r, Issues& issues) {
    ScsiController c;
    // A bus count is one byte.
    auto buses = ReadItems<ScsiBus>(r, "buses", kU8, issues,
                                    [&](FieldReader& b) { return ReadScsiBus(b, issues); });
    // Buses are numbered by position, so an empty position is a bus without devices.
    for (auto& bus : buses) c.buses.push_back(bus ? std::move(*bus) : ScsiBus());
    c.raw = r.Raw({Request::ScsiBusCount});
    return c;
}

Battery ReadBattery(FieldReader& r) {
    Battery b;
    b.status = static_cast<std::uint8_t>(r.Named("status", kBatteryStatus, kU8, 2));
    b.serialNumber = Text(r, "serialNumber", layout::battery::kSerialNumber);
    b.designCapacity = r.Number("designCapacity", kU32, 0);
    b.fullChargeCapacity = r.Number("fullChargeCapacity", kU32, 0);
    b.raw = r.Raw({Request::BatteryRecord, Request::BatteryStatus});
    return b;
}

PcCardSlot ReadPcCardSlot(FieldReader& r, Issues& issues) {
    PcCardSlot s;
    s.exists = static_cast<std::uint16_t>(r.Flag("exists", 1, kU16, 1));
    s.thermal = static_cast<std::uint8_t>(r.Named("thermal", kThermal, kU8, 2));
    s.card = ReadSection<PcCard>(r, "card", issues, [](FieldReader& c) {
        return PcCard{Text(c, "manufacturer", layout::pc_card::kManufacturer),
                      Text(c, "product", layout::pc_card::kProduct)};
    });
    s.powered = r.Named("power", kPower, 1, 1) == 1;
    s.powerResult = r.Number("powerResult", kU32, 0);
    s.raw = r.Raw({Request::PcCardRecord, Request::PcCardSlot, Request::PcCardThermal});
    return s;
}

InjectedResult ReadInjected(FieldReader& r, Issues& issues) {
    InjectedResult inj;
    const Json* request = r.Field("request");
    bool version = request && request->is_string() && request->get<std::string>() == "version";
    if (!version) {
        if (request && request->is_string())
            inj.request = ParseRequestName(request->get<std::string>());
        if (!inj.request)
            r.Report(r.Path().Child("request"),
                     "must name a request such as \"0x05/0x00\", or \"version\"");
    }
    InputKind input = inj.request ? inj.request->input : InputKind::None;
    if (r.Field("index")) {
        if (input == InputKind::Index8 || input == InputKind::Index32)
            inj.index = r.Number("index", input == InputKind::Index8 ? kU8 : kU32, 0);
        else
            r.Report(r.Path().Child("index"), "this request takes no index");
    }
    if (const Json* address = r.Field("address")) {
        std::array<std::uint8_t, 4> a{};
        bool ok = address->is_array() && address->size() == 4;
        for (std::size_t i = 0; ok && i < 4; ++i) {
            std::uint64_t n = 0;
            ok = ReadWholeNumber((*address)[i], kU8, n);
            a[i] = static_cast<std::uint8_t>(n);
        }
        if (input != InputKind::ScsiAddress)
            r.Report(r.Path().Child("address"), "this request takes no SCSI address");
        else if (!ok)
            r.Report(r.Path().Child("address"), "must be [controller, bus, target, LUN]");
        else
            inj.address = a;
    }
    if (!r.Field("result")) r.Report(r.Path().Child("result"), "is needed (the code to return)");
    inj.result = r.Number("result", kU32, 0);
    return inj;
}

}  // namespace

HardwareState ReadHardwareState(const Json& doc, Issues& issues) {
    HardwareState s;
    FieldReader top(doc, JsonPath(), issues);
    if (!top.IsObject()) return s;
    top.Field("timeline");  // read by the timeline
    s.version = ReadVersion(top);
    s.system = ReadSection<SystemInfo>(top, "system", issues, ReadSystem);
    s.temperature = ReadSection<TemperatureSensor>(top, "temperature", issues, ReadTemperature);
    s.coverRemoval = ReadSection<CoverRemoval>(top, "coverRemoval", issues, ReadCover);
    s.cpus = ReadItems<Cpu>(top, "cpus", kMaxItems, issues, ReadCpu);
    s.ide = ReadItems<IdeDrive>(top, "ide", kMaxItems, issues, ReadIde);
    s.memory = ReadItems<MemoryModule>(top, "memory", kMaxItems, issues, ReadMemory);
    s.monitors = ReadItems<Monitor>(top, "monitors", kMaxItems, issues,
                                    [&](FieldReader& r) { return ReadMonitor(r, issues); });
    s.scsi = ReadItems<ScsiController>(top, "scsi", kMaxItems, issues, [&](FieldReader& r) {
        return ReadScsiController(r, issues);
    });
    s.batteries = ReadItems<Battery>(top, "batteries", kMaxItems, issues, ReadBattery);
    s.pcCardSlots =
        ReadItems<PcCardSlot>(top, "pcCardSlots", kMaxItems, issues,
                              [&](FieldReader& r) { return ReadPcCardSlot(r, issues); });
    if (const Json* results = top.Field("results")) {
        JsonPath at = top.Path().Child("results");
        if (!results->is_array()) {
            top.Report(at, "must be a list");
        } else {
            for (std::size_t i = 0; i < results->size(); ++i) {
                FieldReader r((*results)[i], at.Child(i), issues);
                if (!r.IsObject()) continue;
                s.results.push_back(ReadInjected(r, issues));
                r.Finish();
            }
        }
    }
    top.Finish();
    return s;
}

}  // namespace nrv::hwsim
