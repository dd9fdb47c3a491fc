#include "peers/hwsim/model/request_answer.h"

#include <array>
#include <cstring>
#include <optional>

#include "peers/hwsim/model/nhci_results.h"
#include "peers/hwsim/model/record_encoder.h"

namespace nrv::hwsim {
namespace {

// The item a request names: its index, or its SCSI address.
struct Target {
    std::uint32_t index = 0;
    std::array<std::uint8_t, 4> address{};
};

Target ReadTarget(const RequestEntry& req, const std::uint8_t* input) {
    Target t;
    switch (req.input) {
        case InputKind::None:
            break;
        case InputKind::Index8:
            t.index = input[0];
            break;
        case InputKind::Index32:
            t.index = input[0] | input[1] << 8 | input[2] << 16 |
                      static_cast<std::uint32_t>(input[3]) << 24;
            break;
        case InputKind::ScsiAddress:
            std::memcpy(t.address.data(), input, 4);
            break;
    }
    return t;
}

// The result injected for this request and item; the last matching entry wins.
std::optional<DWORD> Injected(const HardwareState& state, const RequestEntry* req,
                              const Target& t) {
    std::optional<DWORD> result;
    for (const auto& inj : state.results) {
        if (inj.request != req) continue;
        if (inj.index && *inj.index != t.index) continue;
        if (inj.address && *inj.address != t.address) continue;
        result = inj.result;
    }
    return result;
}

// Results after which the caller reads the output.
bool OutputValid(const RequestEntry& req, DWORD result) {
    return result == kNhciOk ||
           (result == kNhciNoCardDescription && req.id == Request::PcCardThermal);
}

template <class T>
const T* Item(const std::vector<std::optional<T>>& items, std::uint32_t index) {
    return index < items.size() && items[index] ? &*items[index] : nullptr;
}

// The slot's sensor answers whatever the card does; a card powered off answers nothing.
bool HasAnsweringCard(const PcCardSlot& slot) {
    return slot.card && slot.powered;
}

// What the item answers, encoded into `record` (zeroed, the output's size).
struct Answer {
    DWORD result = kNhciNoSuchItem;
    bool hasOutput = false;
    const RawList* raw = nullptr;
};

template <class T, class Encode>
Answer Encoded(const T* item, std::uint8_t* record, Encode encode) {
    if (!item) return {};
    encode(*item, record);
    return {kNhciOk, true, &item->raw};
}

Answer Status(const RawList& raw, std::uint8_t* record, std::uint8_t status) {
    record[0] = status;
    return {kNhciOk, true, &raw};
}

const ScsiBus* Bus(const HardwareState& s, const Target& t) {
    const ScsiController* c = Item(s.scsi, t.address[0]);
    return c && t.address[1] < c->buses.size() ? &c->buses[t.address[1]] : nullptr;
}

const ScsiDevice* Device(const HardwareState& s, const Target& t) {
    const ScsiBus* bus = Bus(s, t);
    if (!bus || t.address[2] >= kScsiTargets || t.address[3] >= kScsiLuns) return nullptr;
    std::int16_t at = bus->byAddress[t.address[2] * kScsiLuns + t.address[3]];
    return at < 0 ? nullptr : &bus->devices[at];
}

Answer Encode(const HardwareState& s, const RequestEntry& req, const Target& t, std::uint8_t* rec) {
    switch (req.id) {
        case Request::CpuRecord:
            return Encoded(Item(s.cpus, t.index), rec, EncodeCpuRecord);
        case Request::CpuStatus:
            if (const Cpu* c = Item(s.cpus, t.index)) return Status(c->raw, rec, c->status);
            return {};
        case Request::IdeRecord:
            return Encoded(Item(s.ide, t.index), rec, EncodeIdeRecord);
        case Request::MemoryRecord:
            return Encoded(Item(s.memory, t.index), rec, EncodeMemoryRecord);
        case Request::EccStatus:
            if (const MemoryModule* m = Item(s.memory, t.index))
                return Status(m->raw, rec, m->eccStatus);
            return {};
        case Request::SystemRecord:
            return Encoded(s.system ? &*s.system : nullptr, rec, EncodeSystemRecord);
        case Request::SystemSerial:
            return Encoded(s.system ? &*s.system : nullptr, rec, EncodeSystemSerial);
        case Request::Temperature:
            return Encoded(s.temperature ? &*s.temperature : nullptr, rec, EncodeTemperature);
        case Request::MonitorRecord:
            return Encoded(Item(s.monitors, t.index), rec, EncodeMonitorRecord);
        case Request::ScsiBusCount:
            if (const ScsiController* c = Item(s.scsi, t.index))
                return Status(c->raw, rec, static_cast<std::uint8_t>(c->buses.size()));
            return {};
        case Request::CoverRemoval:
            return Encoded(s.coverRemoval ? &*s.coverRemoval : nullptr, rec, EncodeCoverRemoval);
        case Request::ScsiIdentification:
            return Encoded(Device(s, t), rec, EncodeScsiIdentification);
        case Request::ScsiPresence: {
            // Every address on an existing bus answers; the value says whether a device is there.
            if (!Bus(s, t)) return {};
            const ScsiDevice* d = Device(s, t);
            PutU32(rec, 0, d ? d->present : 0);
            static const RawList kNone;
            return {kNhciOk, true, d ? &d->raw : &kNone};
        }
        case Request::ScsiStatus:
            return Encoded(Device(s, t), rec, EncodeScsiStatus);
        case Request::BatteryRecord:
            return Encoded(Item(s.batteries, t.index), rec, EncodeBatteryRecord);
        case Request::BatteryStatus:
            if (const Battery* b = Item(s.batteries, t.index))
                return Status(b->raw, rec, b->status);
            return {};
        case Request::PcCardRecord: {
            const PcCardSlot* slot = Item(s.pcCardSlots, t.index);
            if (!slot) return {};
            if (!HasAnsweringCard(*slot)) return {kNhciNoCardDescription, false, nullptr};
            EncodePcCardRecord(*slot->card, rec);
            return {kNhciOk, true, &slot->raw};
        }
        case Request::PcCardSlot: {
            const PcCardSlot* slot = Item(s.pcCardSlots, t.index);
            if (!slot) return {};
            PutU16(rec, 0, slot->exists);
            return {kNhciOk, true, &slot->raw};
        }
        case Request::PcCardThermal: {
            const PcCardSlot* slot = Item(s.pcCardSlots, t.index);
            if (!slot) return {};
            Answer a = Status(slot->raw, rec, slot->thermal);
            if (!HasAnsweringCard(*slot)) a.result = kNhciNoCardDescription;
            return a;
        }
    }
    return {};
}

// Raw bytes for this request replace the record (the caller's bytes beyond them stay) or
// overlay it; nothing reaches past the output. Returns how many bytes to write.
std::uint32_t ApplyRaw(const RawList& raw, const RequestEntry& req, std::uint8_t* record) {
    std::uint32_t size = req.outputSize, written = size;
    for (const auto& r : raw) {
        if (r.request != &req) continue;
        std::uint32_t at = r.offset.value_or(0);
        if (!r.offset) {
            std::memset(record, 0, size);
            written = 0;
        }
        if (at >= size) continue;
        std::uint32_t n = static_cast<std::uint32_t>(r.bytes.size());
        if (n > size - at) n = size - at;
        std::memcpy(record + at, r.bytes.data(), n);
        if (at + n > written) written = at + n;
    }
    return written;
}

}  // namespace

DWORD CheckRequestCall(DWORD reserved, DWORD requestClass, DWORD function, DWORD outputSize,
                       const void* input, const void* output, const RequestEntry*& req) {
    if (reserved != 0) return kNhciReservedNotZero;
    req = FindRequest(requestClass, function);
    if (!req) return kNhciUnknownRequest;
    if (outputSize != req->outputSize) return kNhciWrongOutputSize;
    if (!output || (req->input != InputKind::None && !input)) return kNhciMissingBuffer;
    return kNhciOk;
}

DWORD AnswerRequest(const HardwareState& state, const RequestEntry& req, const std::uint8_t* input,
                    std::uint8_t* output) {
    Target t = ReadTarget(req, input);
    std::optional<DWORD> injected = Injected(state, &req, t);
    if (injected && !OutputValid(req, *injected)) return *injected;

    std::array<std::uint8_t, kLargestOutput> record{};
    Answer a = Encode(state, req, t, record.data());
    DWORD result = injected.value_or(a.result);
    if (a.hasOutput && OutputValid(req, result)) {
        std::uint32_t n = a.raw ? ApplyRaw(*a.raw, req, record.data()) : req.outputSize;
        std::memcpy(output, record.data(), n);
    }
    return result;
}

DWORD AnswerVersion(const HardwareState& state, DWORD* version) {
    std::optional<DWORD> injected = Injected(state, nullptr, Target());
    if (injected && *injected != kNhciOk) return *injected;
    *version = state.version;
    return kNhciOk;
}

}  // namespace nrv::hwsim
