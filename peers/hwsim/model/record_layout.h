// Where each field sits in the records the library fills: byte offsets into the output buffer.
#pragma once

#include <cstdint>

namespace nrv::hwsim::layout {

// A zero-terminated text: `room` bytes from `offset`, the terminator included.
struct TextField {
    std::uint32_t offset;
    std::uint32_t room;
    constexpr std::uint32_t MaxBytes() const { return room - 1; }
};

namespace cpu {  // 0x00/0x00, 233 bytes
constexpr std::uint32_t kSpeedMHz = 0, kStepping = 4, kInfoByte = 5, kSocket = 6;
constexpr TextField kModel{10, 223};
}  // namespace cpu

namespace ide {  // 0x05/0x00, 118 bytes
constexpr std::uint32_t kPresent = 0, kCapacityMB = 17, kDriveLetters = 21, kMonitored = 25,
                        kStatus = 29, kFailureCode = 33, kTransferMode = 117;
constexpr TextField kSerialNumber{36, 21};
constexpr TextField kFirmware{57, 9};
// The model's area reaches to the end of the record, but byte 117 is the transfer mode.
constexpr TextField kModel{66, 51};
}  // namespace ide

namespace memory {  // 0x06/0x00, 232 bytes
constexpr std::uint32_t kSizeMB = 0, kFormFactor = 1, kSpeedNs = 2;
constexpr TextField kSerialNumber{111, 121};
}  // namespace memory

namespace system_record {  // 0x0E/0x00, 129 bytes; 0x0E/0x1B, 17 bytes
constexpr std::uint32_t kType = 44;
constexpr TextField kSerialNumber{0, 17};
}  // namespace system_record

namespace monitor {                                         // 0x14/0x00, 480 bytes
constexpr std::uint32_t kPresent = 128, kConditions = 467;  // six condition bytes, 467..472
constexpr TextField kModel{260, 128};
constexpr TextField kSerialNumber{388, 71};
// The manufacturer's area reaches to 479, but the condition bytes start at 467.
constexpr TextField kManufacturer{459, 8};
}  // namespace monitor

namespace cover {  // 0x1B/0x00, 7 bytes
constexpr std::uint32_t kYear = 0, kMonth = 2, kDay = 3, kHour = 4, kMinute = 5, kSecond = 6;
}

namespace scsi_identification {  // 0x1E/0x00, 121 bytes
constexpr TextField kModel{3, 41};
constexpr TextField kFirmware{44, 14};
constexpr TextField kSerialNumber{58, 57};
constexpr std::uint32_t kFailureCode = 115;
}  // namespace scsi_identification

namespace scsi_status {  // 0x1F/0x00, 81 bytes
constexpr std::uint32_t kStatus = 0, kCapacityMB = 1, kDriveLetters = 77;
}

namespace battery {  // 0x23/0x00, 147 bytes
constexpr TextField kSerialNumber{47, 37};
constexpr std::uint32_t kDesignCapacity = 84, kFullChargeCapacity = 102;
}  // namespace battery

namespace pc_card {  // 0x2A/0x00, 376 bytes
constexpr TextField kManufacturer{0, 80};
constexpr TextField kProduct{80, 296};
}  // namespace pc_card

}  // namespace nrv::hwsim::layout
