#include "peers/hwsim/model/record_encoder.h"

#include <cstring>

#include "peers/hwsim/model/record_layout.h"

namespace nrv::hwsim {
namespace {

// The reader keeps texts within their room, so the terminator always fits.
void PutText(std::uint8_t* out, layout::TextField field, const std::string& text) {
    std::size_t n = text.size() < field.MaxBytes() ? text.size() : field.MaxBytes();
    std::memcpy(out + field.offset, text.data(), n);
    out[field.offset + n] = 0;
}

}  // namespace

void PutU16(std::uint8_t* out, std::uint32_t offset, std::uint16_t value) {
    out[offset] = static_cast<std::uint8_t>(value);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* out, std::uint32_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void EncodeCpuRecord(const Cpu& cpu, std::uint8_t* out) {
    using namespace layout::cpu;
    PutU32(out, kSpeedMHz, cpu.speedMHz);
    out[kStepping] = cpu.stepping;
    out[kInfoByte] = cpu.infoByte;
    PutU32(out, kSocket, cpu.socket);
    PutText(out, kModel, cpu.model);
}

void EncodeIdeRecord(const IdeDrive& drive, std::uint8_t* out) {
    using namespace layout::ide;
    PutU32(out, kPresent, drive.present);
    PutU32(out, kCapacityMB, drive.capacityMB);
    PutU32(out, kDriveLetters, drive.driveLetters);
    PutU32(out, kMonitored, drive.monitored);
    PutU32(out, kStatus, drive.status);
    out[kFailureCode] = drive.failureCode;
    PutText(out, kSerialNumber, drive.serialNumber);
    PutText(out, kFirmware, drive.firmware);
    PutText(out, kModel, drive.model);
    out[kTransferMode] = drive.transferMode;
}

void EncodeMemoryRecord(const MemoryModule& module, std::uint8_t* out) {
    using namespace layout::memory;
    out[kSizeMB] = module.sizeMB;
    out[kFormFactor] = module.formFactor;
    out[kSpeedNs] = module.speedNs;
    PutText(out, kSerialNumber, module.serialNumber);
}

void EncodeSystemRecord(const SystemInfo& system, std::uint8_t* out) {
    out[layout::system_record::kType] = system.type;
}

void EncodeSystemSerial(const SystemInfo& system, std::uint8_t* out) {
    PutText(out, layout::system_record::kSerialNumber, system.serialNumber);
}

void EncodeTemperature(const TemperatureSensor& sensor, std::uint8_t* out) {
    PutU32(out, 0, sensor.status);
}

void EncodeMonitorRecord(const Monitor& monitor, std::uint8_t* out) {
    using namespace layout::monitor;
    PutU32(out, kPresent, monitor.present);
    PutText(out, kModel, monitor.model);
    PutText(out, kSerialNumber, monitor.serialNumber);
    PutText(out, kManufacturer, monitor.manufacturer);
    std::memcpy(out + kConditions, monitor.conditions.data(), monitor.conditions.size());
}

void EncodeCoverRemoval(const CoverRemoval& cover, std::uint8_t* out) {
    using namespace layout::cover;
    PutU16(out, kYear, cover.year);
    out[kMonth] = cover.month;
    out[kDay] = cover.day;
    out[kHour] = cover.hour;
    out[kMinute] = cover.minute;
    out[kSecond] = cover.second;
}

void EncodeScsiIdentification(const ScsiDevice& device, std::uint8_t* out) {
    using namespace layout::scsi_identification;
    PutText(out, kModel, device.model);
    PutText(out, kFirmware, device.firmware);
    PutText(out, kSerialNumber, device.serialNumber);
    PutU16(out, kFailureCode, device.failureCode);
}

void EncodeScsiStatus(const ScsiDevice& device, std::uint8_t* out) {
    using namespace layout::scsi_status;
    out[kStatus] = device.status;
    PutU32(out, kCapacityMB, device.capacityMB);
    PutU32(out, kDriveLetters, device.driveLetters);
}

void EncodeBatteryRecord(const Battery& battery, std::uint8_t* out) {
    using namespace layout::battery;
    PutText(out, kSerialNumber, battery.serialNumber);
    PutU32(out, kDesignCapacity, battery.designCapacity);
    PutU32(out, kFullChargeCapacity, battery.fullChargeCapacity);
}

void EncodePcCardRecord(const PcCard& card, std::uint8_t* out) {
    using namespace layout::pc_card;
    PutText(out, kManufacturer, card.manufacturer);
    PutText(out, kProduct, card.product);
}

}  // namespace nrv::hwsim
