#include "agent/devices/ide_drive_info.h"

#include "agent/devices/drive_letters.h"
#include "agent/monitor/hardware_fields.h"

bool CIdeDriveInfo::Query(DWORD index) {
    m_index = index;
    m_buffer.fill(0);
    return HardwareRequest(kNhciIdeRecord, &m_index, m_buffer.data()) == kNhciOk;
}

DWORD CIdeDriveInfo::GetCapacityMB() const {
    return ReadDwordAt<17>(m_buffer);
}

std::string CIdeDriveInfo::GetDriveLetters() const {
    return FormatDriveLetters(ReadDwordAt<21>(m_buffer));
}

WORD CIdeDriveInfo::GetFailureCode() const {
    return ReadByteAt<33>(m_buffer);
}

std::string CIdeDriveInfo::GetSerialNumber() const {
    return ReadTrimmedTextAt<36, 21>(m_buffer);
}

std::string CIdeDriveInfo::GetFirmwareRevision() const {
    return ReadTrimmedTextAt<57, 9>(m_buffer);
}

std::string CIdeDriveInfo::GetModel() const {
    return ReadTrimmedTextAt<66, 52>(m_buffer);
}

BYTE CIdeDriveInfo::GetController() const {
    return static_cast<BYTE>(m_index >> 1);
}

BYTE CIdeDriveInfo::GetUnit() const {
    return static_cast<BYTE>(m_index & 1);
}
