#include "peers/hwlinux/reader/pccard_reader.h"

#include "peers/hwlinux/reader/record_text.h"

namespace nrv::hwlinux {
namespace {

constexpr std::uint8_t kSafe = 2;
// Sockets beyond this are not slots a machine has; it keeps a strange tree from costing memory.
constexpr std::uint32_t kMostSlots = 16;

}  // namespace

std::vector<std::optional<hwsim::PcCardSlot>> ReadPcCardSlots(const SysTree& tree) {
    std::vector<std::optional<hwsim::PcCardSlot>> slots;
    for (const auto& name : tree.List("sys/class/pcmcia_socket", "pcmcia_socket")) {
        auto number = TrailingNumber(name);
        if (!number || *number >= kMostSlots) continue;
        if (slots.size() <= *number) slots.resize(*number + 1);
        hwsim::PcCardSlot slot;
        slot.exists = 1;
        slot.thermal = kSafe;
        const std::string card = "sys/bus/pcmcia/devices/" + std::to_string(*number) + ".0";
        if (tree.Exists(card)) {
            hwsim::PcCard c;
            c.manufacturer = RecordText(tree.Text(Join(card, "prod_id1")).value_or(""),
                                        hwsim::layout::pc_card::kManufacturer);
            c.product = RecordText(tree.Text(Join(card, "prod_id2")).value_or(""),
                                   hwsim::layout::pc_card::kProduct);
            slot.card = std::move(c);
        }
        slots[*number] = std::move(slot);
    }
    return slots;
}

}  // namespace nrv::hwlinux
