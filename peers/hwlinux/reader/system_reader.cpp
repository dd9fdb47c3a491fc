#include "peers/hwlinux/reader/system_reader.h"

#include <algorithm>

#include "peers/hwlinux/reader/battery_reader.h"
#include "peers/hwlinux/reader/record_text.h"

namespace nrv::hwlinux {
namespace {

constexpr std::uint8_t kDesktop = 1, kPortable = 2;

// SMBIOS chassis types that are carried: portable, laptop, notebook, hand held, sub notebook,
// tablet, convertible, detachable.
bool IsPortableChassis(std::int64_t type) {
    static const std::int64_t kPortableTypes[] = {8, 9, 10, 11, 14, 30, 31, 32};
    return std::find(std::begin(kPortableTypes), std::end(kPortableTypes), type) !=
           std::end(kPortableTypes);
}

}  // namespace

hwsim::SystemInfo ReadSystem(const SysTree& tree) {
    hwsim::SystemInfo system;
    const std::string id = "sys/class/dmi/id";
    bool portable = IsPortableChassis(tree.Number(Join(id, "chassis_type")).value_or(0));
    if (!portable) {
        auto batteries = ReadBatteries(tree);
        portable = std::any_of(batteries.begin(), batteries.end(),
                               [](const auto& b) { return b.has_value(); });
    }
    system.type = portable ? kPortable : kDesktop;
    system.serialNumber = RecordText(tree.Text(Join(id, "product_serial")).value_or(""),
                                     hwsim::layout::system_record::kSerialNumber);
    return system;
}

}  // namespace nrv::hwlinux
