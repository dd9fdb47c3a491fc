// CBatteryInfo: the description of one battery and how much of its design capacity it has lost.
#pragma once

#include <array>
#include <string>

#include "agent/monitor/hardware_interface.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

class CBatteryInfo : public CObject {
public:
    CBatteryInfo() = default;
    ~CBatteryInfo() override = default;

    // Batteries count from 0 (users see index + 1). True when the request returned 0.
    bool Query(DWORD index);

    DWORD GetIndex() const { return m_index; }
    std::string GetSerialNumber() const;  // as stored, trailing blanks included
    // The share, in percent truncated, of the design capacity that the battery no longer holds:
    // (design - full charge) x 100 / design. 0 when the design capacity is 0 (nothing to measure
    // the loss against) and when the battery holds its design capacity or more; computed wide
    // enough that no capacity overflows it.
    DWORD GetLostCapacityPercent() const;

private:
    DWORD m_index = 0;
    std::array<BYTE, kNhciBatteryRecord.outputSize> m_buffer{};
};
