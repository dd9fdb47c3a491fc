// CIdeDriveInfo: the description of one IDE hard drive (model, serial, capacity, location).
#pragma once

#include <array>
#include <string>

#include "agent/monitor/hardware_interface.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

class CIdeDriveInfo : public CObject {
public:
    CIdeDriveInfo() = default;
    ~CIdeDriveInfo() override = default;

    // Index 0..7: controller = index >> 1, unit = index & 1. True when the request returned 0.
    bool Query(DWORD index);

    DWORD GetCapacityMB() const;
    std::string GetDriveLetters() const;
    WORD GetFailureCode() const;  // printed after "1736-"
    std::string GetSerialNumber() const;
    std::string GetFirmwareRevision() const;
    std::string GetModel() const;
    BYTE GetController() const;
    BYTE GetUnit() const;

private:
    DWORD m_index = 0;
    std::array<BYTE, kNhciIdeRecord.outputSize> m_buffer{};
};
