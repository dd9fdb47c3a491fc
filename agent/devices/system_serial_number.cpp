#include "agent/devices/system_serial_number.h"

#include <array>

#include "agent/monitor/hardware_fields.h"
#include "agent/monitor/hardware_interface.h"

std::string GetSystemSerialNumber() {
    std::array<BYTE, kNhciSystemSerialNumber.outputSize> buffer{};
    HardwareRequest(kNhciSystemSerialNumber, nullptr, buffer.data());
    return ReadTextAt<0, kNhciSystemSerialNumber.outputSize>(buffer);
}
