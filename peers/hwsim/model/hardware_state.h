// The machine's hardware as the library answers from it: every item and field a request reads,
// with texts already in Windows-1252. Read from a description by state_reader.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "peers/hwsim/model/request_table.h"

namespace nrv::hwsim {

// Bytes that replace (no offset) or overlay (at an offset) the record a request answers with.
struct RawBytes {
    const RequestEntry* request = nullptr;
    std::optional<std::uint32_t> offset;
    std::vector<std::uint8_t> bytes;
};
using RawList = std::vector<RawBytes>;

// A result code to return instead of the answer; `index` or `address` narrow it to one item.
struct InjectedResult {
    const RequestEntry* request = nullptr;  // null: NHCIGetVersion
    std::optional<std::uint32_t> index;
    std::optional<std::array<std::uint8_t, 4>> address;
    DWORD result = 0;
};

struct Cpu {
    std::uint8_t status = 2;
    std::uint32_t speedMHz = 0;
    std::uint8_t stepping = 0;
    std::uint8_t infoByte = 0;
    std::uint32_t socket = 0;
    std::string model;
    RawList raw;
};

struct IdeDrive {
    std::uint32_t present = 1;
    std::uint32_t monitored = 1;
    std::uint32_t status = 2;
    std::uint32_t driveLetters = 0;
    std::uint8_t transferMode = 0;  // 6: Ultra ATA CRC reporting
    std::uint32_t capacityMB = 0;
    std::uint8_t failureCode = 0;
    std::string serialNumber;
    std::string firmware;
    std::string model;
    RawList raw;
};

struct MemoryModule {
    std::uint8_t sizeMB = 0;
    std::uint8_t formFactor = 0;
    std::uint8_t speedNs = 0;
    std::string serialNumber;
    std::uint8_t eccStatus = 1;
    RawList raw;
};

struct SystemInfo {
    std::uint8_t type = 1;  // byte 44; 2: battery and PC Card alerts apply
    std::string serialNumber;
    RawList raw;
};

struct TemperatureSensor {
    std::uint32_t status = 0;
    RawList raw;
};

struct CoverRemoval {
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    RawList raw;
};

struct Monitor {
    std::uint32_t present = 1;
    std::array<std::uint8_t, 6> conditions{};  // record bytes 467..472
    std::string model;
    std::string serialNumber;
    std::string manufacturer;
    RawList raw;
};

struct ScsiDevice {
    std::uint8_t target = 0;
    std::uint8_t lun = 0;
    std::uint32_t present = 1;
    std::uint8_t status = 2;
    std::uint32_t capacityMB = 0;
    std::uint32_t driveLetters = 0;
    std::string model;
    std::string firmware;
    std::string serialNumber;
    std::uint16_t failureCode = 0;
    RawList raw;
};

constexpr int kScsiTargets = 16;
constexpr int kScsiLuns = 8;

struct ScsiBus {
    std::vector<ScsiDevice> devices;
    // Position in `devices` of the device at target * 8 + LUN, or -1.
    std::array<std::int16_t, kScsiTargets * kScsiLuns> byAddress;
    ScsiBus() { byAddress.fill(-1); }
};

struct ScsiController {
    std::vector<ScsiBus> buses;
    RawList raw;
};

struct Battery {
    std::uint8_t status = 2;
    std::string serialNumber;
    std::uint32_t designCapacity = 0;
    std::uint32_t fullChargeCapacity = 0;
    RawList raw;
};

struct PcCard {
    std::string manufacturer;
    std::string product;
};

struct PcCardSlot {
    std::uint16_t exists = 1;
    std::uint8_t thermal = 2;
    std::optional<PcCard> card;  // none: the thermal status and the record answer 10
    bool powered = true;         // a card powered off answers as if the slot had none
    DWORD powerResult = 0;       // nonzero: what PCCardSetPowerState fails with for this slot
    RawList raw;
};

struct HardwareState {
    DWORD version = 0x40024;
    std::optional<SystemInfo> system;
    std::optional<TemperatureSensor> temperature;
    std::optional<CoverRemoval> coverRemoval;
    // Position = index in the requests; an empty position is no item.
    std::vector<std::optional<Cpu>> cpus;
    std::vector<std::optional<IdeDrive>> ide;
    std::vector<std::optional<MemoryModule>> memory;
    std::vector<std::optional<Monitor>> monitors;
    std::vector<std::optional<ScsiController>> scsi;
    std::vector<std::optional<Battery>> batteries;
    std::vector<std::optional<PcCardSlot>> pcCardSlots;
    std::vector<InjectedResult> results;
};

}  // namespace nrv::hwsim
