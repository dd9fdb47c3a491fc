#include "peers/hwlinux/reader/monitor_reader.h"

#include <cstdio>

#include "peers/hwlinux/reader/record_text.h"

namespace nrv::hwlinux {
namespace {

constexpr std::size_t kBlockSize = 128, kEdidLimit = 32 * 1024;
constexpr std::size_t kVendor = 8, kProduct = 10, kSerial = 12, kDescriptors = 54,
                      kDescriptorSize = 18;
constexpr std::uint8_t kNameTag = 0xFC, kSerialTag = 0xFF;
const unsigned char kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

std::uint8_t Byte(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]);
}

// Display descriptor text: up to 13 bytes, ended by a line feed, padded with blanks.
std::string DescriptorText(const std::string& b, std::uint8_t tag) {
    for (std::size_t d = kDescriptors; d + kDescriptorSize <= kBlockSize; d += kDescriptorSize) {
        if (Byte(b, d) != 0 || Byte(b, d + 1) != 0 || Byte(b, d + 3) != tag) continue;
        std::string text = b.substr(d + 5, 13);
        auto end = text.find('\n');
        if (end != std::string::npos) text.resize(end);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    return "";
}

}  // namespace

std::optional<EdidIdentity> ParseEdid(const std::string& bytes) {
    if (bytes.size() < kBlockSize || bytes.compare(0, 8, reinterpret_cast<const char*>(kHeader), 8))
        return std::nullopt;
    EdidIdentity id;
    unsigned vendor = Byte(bytes, kVendor) << 8 | Byte(bytes, kVendor + 1);
    for (int shift : {10, 5, 0}) {
        unsigned letter = (vendor >> shift) & 0x1F;
        if (letter >= 1 && letter <= 26) id.manufacturer += static_cast<char>('A' + letter - 1);
    }
    id.model = DescriptorText(bytes, kNameTag);
    if (id.model.empty()) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X",
                      Byte(bytes, kProduct) | Byte(bytes, kProduct + 1) << 8);
        id.model = code;
    }
    id.serialNumber = DescriptorText(bytes, kSerialTag);
    std::uint32_t serial = Byte(bytes, kSerial) | Byte(bytes, kSerial + 1) << 8 |
                           Byte(bytes, kSerial + 2) << 16 |
                           static_cast<std::uint32_t>(Byte(bytes, kSerial + 3)) << 24;
    if (id.serialNumber.empty() && serial != 0) id.serialNumber = std::to_string(serial);
    return id;
}

std::vector<std::optional<hwsim::Monitor>> ReadMonitors(const SysTree& tree,
                                                        std::vector<std::string>* outputs) {
    std::vector<std::optional<hwsim::Monitor>> monitors;
    const std::string drm = "sys/class/drm";
    for (const auto& name : tree.List(drm, "card")) {
        if (name.find('-') == std::string::npos) continue;  // a card, not one of its outputs
        const std::string dir = Join(drm, name);
        if (tree.Text(Join(dir, "status")).value_or("") != "connected") continue;
        auto edid = ParseEdid(tree.Bytes(Join(dir, "edid"), kEdidLimit).value_or(""));
        if (!edid) continue;
        hwsim::Monitor m;
        m.present = 1;
        m.model = RecordText(edid->model, hwsim::layout::monitor::kModel);
        m.serialNumber = RecordText(edid->serialNumber, hwsim::layout::monitor::kSerialNumber);
        m.manufacturer = RecordText(edid->manufacturer, hwsim::layout::monitor::kManufacturer);
        monitors.push_back(std::move(m));
        if (outputs) outputs->push_back(name);
    }
    return monitors;
}

}  // namespace nrv::hwlinux
