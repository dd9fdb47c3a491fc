#include "peers/hwlinux/reader/smart_fields.h"

#include <algorithm>

namespace nrv::hwlinux {
namespace {

using nlohmann::json;

constexpr int kUdmaCrcErrorCount = 199;

const json& AttributeTable(const json& output) {
    static const json kNone = json::array();
    const json& attributes = Member(output, "ata_smart_attributes");
    auto table = attributes.find("table");
    return table != attributes.end() && table->is_array() ? *table : kNone;
}

}  // namespace

std::string TextOf(const json& j, const char* name) {
    if (!j.is_object()) return "";
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

const json& Member(const json& j, const char* name) {
    static const json kNone = json::object();
    if (!j.is_object()) return kNone;
    auto it = j.find(name);
    return it != j.end() && it->is_object() ? *it : kNone;
}

std::string Protocol(const json& output) {
    return TextOf(Member(output, "device"), "protocol");
}

bool HealthPassed(const json& output) {
    const json& status = Member(output, "smart_status");
    auto passed = status.find("passed");
    return passed == status.end() || !passed->is_boolean() || passed->get<bool>();
}

std::uint32_t CapacityMB(const json& output) {
    const json& capacity = Member(output, "user_capacity");
    auto bytes = capacity.find("bytes");
    if (bytes == capacity.end() || !bytes->is_number_unsigned()) return 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(bytes->get<std::uint64_t>() >> 20, 0xFFFFFFFF));
}

std::optional<std::int64_t> CrcErrorCount(const json& output) {
    for (const json& a : AttributeTable(output)) {
        if (!a.is_object() || a.value("id", -1) != kUdmaCrcErrorCount) continue;
        const json& raw = Member(a, "raw");
        auto value = raw.find("value");
        if (value != raw.end() && value->is_number_integer()) return value->get<std::int64_t>();
    }
    return std::nullopt;
}

std::uint8_t FailingAttribute(const json& output) {
    for (const json& a : AttributeTable(output))
        if (a.is_object() && TextOf(a, "when_failed") == "now")
            return static_cast<std::uint8_t>(a.value("id", 0));
    return 0;
}

std::string DriveKey(const json& output, const std::string& device) {
    std::string serial = TextOf(output, "serial_number");
    return serial.empty() ? device : serial;
}

}  // namespace nrv::hwlinux
