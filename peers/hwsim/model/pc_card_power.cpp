#include "peers/hwsim/model/pc_card_power.h"

#include "peers/hwsim/model/description_check.h"
#include "peers/hwsim/model/description_compiler.h"
#include "peers/hwsim/model/description_file.h"
#include "platform/include/nrv/extensions.h"

namespace nrv::hwsim {
namespace {

double SecondsSinceBoot() {
    return static_cast<double>(MachineNowMicros() - MachineBootMicros()) / 1e6;
}

// The slot as the hardware interface library answers for it now, timeline applied.
const PcCardSlot* SlotNow(const HardwareState& state, std::uint32_t slot) {
    if (slot >= state.pcCardSlots.size() || !state.pcCardSlots[slot]) return nullptr;
    return &*state.pcCardSlots[slot];
}

DWORD SetUnderLock(std::uint32_t slot, DWORD state) {
    const std::filesystem::path path = DescriptionPath();
    DescriptionWriteLock lock(path);
    DescriptionCheck check = CheckDescriptionText(ReadDescriptionText(path));
    if (!check.Ok()) return kPcCardNoDescription;
    CompileResult compiled = CompileDescription(*check.doc);
    if (!compiled.compiled) return kPcCardNoDescription;
    auto now = compiled.compiled->At(SecondsSinceBoot());
    const PcCardSlot* current = SlotNow(*now, slot);
    if (!current) return kPcCardNoSuchSlot;
    if (current->powerResult != 0) return current->powerResult;
    const bool on = state == kPcCardPowerOn;
    if (current->powered == on) return 0;
    Json doc = std::move(*check.doc);
    AssignAt(doc, JsonPath::Parse("pcCardSlots").Child(slot).Child("power"), on ? "on" : "off");
    if (!CheckDescription(doc).Ok()) return kPcCardNoDescription;
    ReplaceDescriptionFile(path, doc.dump(2) + "\n");
    return 0;
}

}  // namespace

DWORD SetPcCardPowerState(std::uint32_t slot, DWORD state) noexcept {
    if (state != kPcCardPowerOn && state != kPcCardPowerOff) return kPcCardBadPowerState;
    try {
        return SetUnderLock(slot, state);
    } catch (...) {
        // No machine, a description that cannot be read or written, a slot the file cannot
        // take a field at: the card stays as it was.
        return kPcCardNoDescription;
    }
}

}  // namespace nrv::hwsim
