// Memory devices of the firmware's SMBIOS table (structure type 17), as the kernel exports them
// in /sys/firmware/dmi/entries/17-N/raw: the formatted area, then its strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "peers/hwlinux/reader/sys_tree.h"

namespace nrv::hwlinux {

struct SmbiosMemoryDevice {
    std::uint64_t sizeMB = 0;     // 0: the socket is empty
    std::uint8_t formFactor = 0;  // SMBIOS code: 0x09 DIMM, 0x0D SO-DIMM, ...
    std::uint16_t speedMTs = 0;   // 0: unknown
    std::string deviceLocator;
    std::string bankLocator;
    std::string serialNumber;
};

// None when the bytes are not a type 17 structure.
std::optional<SmbiosMemoryDevice> ParseSmbiosMemoryDevice(const std::string& raw);

// Every memory device, in the order of its instance number (17-0, 17-1, ...).
std::vector<SmbiosMemoryDevice> ReadSmbiosMemoryDevices(const SysTree& tree);

}  // namespace nrv::hwlinux
