// CProcessorInfo: the description of one CPU (model, speed, stepping, socket).
#pragma once

#include <array>
#include <string>

#include "agent/monitor/hardware_interface.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

class CProcessorInfo : public CObject {
public:
    CProcessorInfo() = default;
    ~CProcessorInfo() override = default;

    // True when the request returned 0.
    bool Query(DWORD index);

    DWORD GetSpeedMHz() const;
    BYTE GetStepping() const;
    BYTE GetInfoByte() const;  // a further identification byte, not interpreted
    DWORD GetSocket() const;
    std::string GetModel() const;  // as stored, trailing blanks included

private:
    DWORD m_index = 0;
    std::array<BYTE, kNhciCpuRecord.outputSize> m_buffer{};
};
