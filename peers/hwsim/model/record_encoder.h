// Encodes one item into the record or status a request answers with, at the layout's offsets.
// `out` holds the request's output size and is zeroed; bytes no field names stay 0.
#pragma once

#include <cstdint>

#include "peers/hwsim/model/hardware_state.h"

namespace nrv::hwsim {

void EncodeCpuRecord(const Cpu& cpu, std::uint8_t* out);
void EncodeIdeRecord(const IdeDrive& drive, std::uint8_t* out);
void EncodeMemoryRecord(const MemoryModule& module, std::uint8_t* out);
void EncodeSystemRecord(const SystemInfo& system, std::uint8_t* out);
void EncodeSystemSerial(const SystemInfo& system, std::uint8_t* out);
void EncodeTemperature(const TemperatureSensor& sensor, std::uint8_t* out);
void EncodeMonitorRecord(const Monitor& monitor, std::uint8_t* out);
void EncodeCoverRemoval(const CoverRemoval& cover, std::uint8_t* out);
void EncodeScsiIdentification(const ScsiDevice& device, std::uint8_t* out);
void EncodeScsiStatus(const ScsiDevice& device, std::uint8_t* out);
void EncodeBatteryRecord(const Battery& battery, std::uint8_t* out);
void EncodePcCardRecord(const PcCard& card, std::uint8_t* out);

// Little-endian, unaligned.
void PutU16(std::uint8_t* out, std::uint32_t offset, std::uint16_t value);
void PutU32(std::uint8_t* out, std::uint32_t offset, std::uint32_t value);

}  // namespace nrv::hwsim
