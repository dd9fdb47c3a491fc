// Switching the power of a PC Card slot in the machine's hardware description, as the PC Card
// power library does: the change is written into hardware.json, so the hardware interface
// library (in every process) sees the card powered off from its next request on.
#pragma once

#include <cstdint>

#include "platform/include/wintypes.h"

namespace nrv::hwsim {

// Power states of PCCardSetPowerState.
constexpr DWORD kPcCardPowerOn = 1;
constexpr DWORD kPcCardPowerOff = 2;

// Results beyond 0 (done); a slot's `powerResult` is returned as it is.
constexpr DWORD kPcCardNoSuchSlot = 1;
constexpr DWORD kPcCardNoDescription = 6;   // as the hardware interface library's 6
constexpr DWORD kPcCardBadPowerState = 87;  // ERROR_INVALID_PARAMETER

// Sets slot `slot` to `state` at the current machine time. Never throws.
DWORD SetPcCardPowerState(std::uint32_t slot, DWORD state) noexcept;

}  // namespace nrv::hwsim
