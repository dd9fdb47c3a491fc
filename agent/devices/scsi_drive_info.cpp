#include "agent/devices/scsi_drive_info.h"

#include "agent/devices/drive_letters.h"
#include "agent/monitor/hardware_fields.h"

bool CScsiDriveInfo::Query(DWORD packedAddress) {
    m_address = {static_cast<BYTE>((packedAddress >> 9) & 7),
                 static_cast<BYTE>((packedAddress >> 6) & 7),
                 static_cast<BYTE>((packedAddress >> 3) & 7), static_cast<BYTE>(packedAddress & 7)};
    m_status.fill(0);
    m_identification.fill(0);
    if (HardwareRequest(kNhciScsiRecord, m_address.data(), m_status.data()) != kNhciOk) {
        return false;
    }
    return HardwareRequest(kNhciScsiIdentification, m_address.data(), m_identification.data()) ==
           kNhciOk;
}

DWORD CScsiDriveInfo::GetCapacityMB() const {
    return ReadDwordAt<1>(m_status);
}

std::string CScsiDriveInfo::GetDriveLetters() const {
    return FormatDriveLetters(ReadDwordAt<77>(m_status));
}

std::string CScsiDriveInfo::GetModel() const {
    return ReadTrimmedTextAt<3, 41>(m_identification);
}

std::string CScsiDriveInfo::GetFirmwareRevision() const {
    return ReadTrimmedTextAt<44, 14>(m_identification);
}

std::string CScsiDriveInfo::GetSerialNumber() const {
    return ReadTrimmedTextAt<58, 57>(m_identification);
}

WORD CScsiDriveInfo::GetFailureCode() const {
    return ReadWordAt<115>(m_identification);
}

BYTE CScsiDriveInfo::GetBus() const {
    return m_address[1];
}

BYTE CScsiDriveInfo::GetTarget() const {
    return m_address[2];
}
