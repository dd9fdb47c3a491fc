// The fields of smartctl's JSON output that the library reads.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace nrv::hwlinux {

// A text member, or "" when it is missing or not a text.
std::string TextOf(const nlohmann::json& j, const char* name);
// An object member, or an empty object.
const nlohmann::json& Member(const nlohmann::json& j, const char* name);

// "ATA", "SCSI" or "NVMe".
std::string Protocol(const nlohmann::json& output);
// False only when the overall health self-assessment did not pass.
bool HealthPassed(const nlohmann::json& output);
std::uint32_t CapacityMB(const nlohmann::json& output);
// The raw value of attribute 199 (UDMA CRC error count); none when the drive has no such
// attribute, which is how a drive without Ultra ATA CRC reporting shows.
std::optional<std::int64_t> CrcErrorCount(const nlohmann::json& output);
// The number of the first attribute that is failing now; 0 when none is.
std::uint8_t FailingAttribute(const nlohmann::json& output);
// What the library remembers a drive by: its serial number, or its device name without one.
std::string DriveKey(const nlohmann::json& output, const std::string& device);

}  // namespace nrv::hwlinux
