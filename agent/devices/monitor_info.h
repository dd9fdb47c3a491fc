// CMonitorInfo: the description of one monitor that reports its condition.
#pragma once

#include <array>
#include <string>

#include "agent/monitor/hardware_interface.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

class CMonitorInfo : public CObject {
public:
    CMonitorInfo() = default;
    ~CMonitorInfo() override = default;

    // Index 0..7. True when the request returned 0.
    bool Query(BYTE index);

    std::string GetModel() const;
    std::string GetSerialNumber() const;
    std::string GetManufacturer() const;

private:
    std::array<BYTE, kNhciMonitorRecord.outputSize> m_buffer{};
    BYTE m_index = 0;
};
