// CPcCardInfo: the description of the card in one PC Card slot.
#pragma once

#include <array>
#include <string>

#include "agent/monitor/hardware_interface.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

class CPcCardInfo : public CObject {
public:
    CPcCardInfo() = default;
    ~CPcCardInfo() override = default;

    // Slot as users see it. Returns the library's result: 0 filled, 1 no such slot,
    // 10 (kNhciPcCardAccepted) accepted without a card description, other values failures.
    DWORD Query(DWORD slot);

    DWORD GetSlot() const { return m_slot; }
    std::string GetManufacturer() const;  // as stored, trailing blanks included
    std::string GetProductName() const;   // as stored, trailing blanks included

private:
    DWORD m_slot = 0;
    std::array<BYTE, kNhciPcCardRecord.outputSize> m_buffer{};
};
