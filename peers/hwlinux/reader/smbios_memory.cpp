#include "peers/hwlinux/reader/smbios_memory.h"

namespace nrv::hwlinux {
namespace {

constexpr std::uint8_t kMemoryDeviceType = 17;
constexpr std::size_t kStructureLimit = 64 * 1024;
// Offsets into the formatted area.
constexpr std::size_t kLength = 1, kSize = 0x0C, kFormFactor = 0x0E, kDeviceLocator = 0x10,
                      kBankLocator = 0x11, kSpeed = 0x15, kSerialNumber = 0x18,
                      kExtendedSize = 0x1C;
constexpr std::uint16_t kSizeInKilobytes = 0x8000, kSizeUnknown = 0xFFFF, kSizeIsExtended = 0x7FFF;

std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}
std::uint32_t U32(const std::string& b, std::size_t at) {
    return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// String number `n` (from 1) of the set that follows the formatted area; 0 means none.
std::string StringNumber(const std::string& raw, std::size_t formattedLength, std::uint8_t n) {
    if (n == 0) return "";
    std::size_t at = formattedLength;
    for (std::uint8_t i = 1; at < raw.size() && raw[at] != '\0'; ++i) {
        std::size_t end = raw.find('\0', at);
        if (end == std::string::npos) end = raw.size();
        if (i == n) return raw.substr(at, end - at);
        at = end + 1;
    }
    return "";
}

std::uint64_t SizeMB(const std::string& raw, std::size_t length) {
    if (length <= kSize + 1) return 0;
    std::uint16_t size = U16(raw, kSize);
    if (size == kSizeUnknown) return 0;
    if (size == kSizeIsExtended && length >= kExtendedSize + 4)
        return U32(raw, kExtendedSize) & 0x7FFFFFFF;
    if (size & kSizeInKilobytes) return (size & 0x7FFF) / 1024;
    return size;
}

}  // namespace

std::optional<SmbiosMemoryDevice> ParseSmbiosMemoryDevice(const std::string& raw) {
    if (raw.size() < 2 || static_cast<std::uint8_t>(raw[0]) != kMemoryDeviceType)
        return std::nullopt;
    std::size_t length = static_cast<std::uint8_t>(raw[kLength]);
    if (length > raw.size() || length <= kBankLocator) return std::nullopt;
    auto byteAt = [&](std::size_t at) {
        return at < length ? static_cast<std::uint8_t>(raw[at]) : std::uint8_t{0};
    };
    SmbiosMemoryDevice d;
    d.sizeMB = SizeMB(raw, length);
    d.formFactor = byteAt(kFormFactor);
    d.speedMTs = length >= kSpeed + 2 ? U16(raw, kSpeed) : 0;
    d.deviceLocator = StringNumber(raw, length, byteAt(kDeviceLocator));
    d.bankLocator = StringNumber(raw, length, byteAt(kBankLocator));
    d.serialNumber = StringNumber(raw, length, byteAt(kSerialNumber));
    return d;
}

std::vector<SmbiosMemoryDevice> ReadSmbiosMemoryDevices(const SysTree& tree) {
    std::vector<SmbiosMemoryDevice> devices;
    const std::string entries = "sys/firmware/dmi/entries";
    for (const auto& name : tree.List(entries, "17-")) {
        auto raw = tree.Bytes(Join(Join(entries, name), "raw"), kStructureLimit);
        if (!raw) continue;
        if (auto d = ParseSmbiosMemoryDevice(*raw)) devices.push_back(std::move(*d));
    }
    return devices;
}

}  // namespace nrv::hwlinux
