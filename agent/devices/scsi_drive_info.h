// CScsiDriveInfo: the description of one SCSI hard drive, from its status and identification.
#pragma once

#include <array>
#include <string>

#include "agent/monitor/hardware_interface.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

class CScsiDriveInfo : public CObject {
public:
    CScsiDriveInfo() = default;
    ~CScsiDriveInfo() override = default;

    // Packed address: controller bits 9-11, bus bits 6-8, target bits 3-5, LUN bits 0-2; higher
    // bits are ignored. True only when the status and the identification requests returned 0;
    // the identification is not asked for when the status request fails.
    bool Query(DWORD packedAddress);

    DWORD GetCapacityMB() const;
    std::string GetDriveLetters() const;
    std::string GetModel() const;
    std::string GetFirmwareRevision() const;
    std::string GetSerialNumber() const;
    WORD GetFailureCode() const;  // printed after "6636-"
    BYTE GetBus() const;
    BYTE GetTarget() const;

private:
    std::array<BYTE, 4> m_address{};  // controller, bus, target, LUN: the request's input
    std::array<BYTE, kNhciScsiRecord.outputSize> m_status{};
    std::array<BYTE, kNhciScsiIdentification.outputSize> m_identification{};
};
