#include "agent/devices/monitor_info.h"

#include "agent/monitor/hardware_fields.h"

bool CMonitorInfo::Query(BYTE index) {
    m_index = index;
    m_buffer.fill(0);
    return HardwareRequest(kNhciMonitorRecord, &m_index, m_buffer.data()) == kNhciOk;
}

std::string CMonitorInfo::GetModel() const {
    return ReadTrimmedTextAt<260, 128>(m_buffer);
}

std::string CMonitorInfo::GetSerialNumber() const {
    return ReadTrimmedTextAt<388, 71>(m_buffer);
}

std::string CMonitorInfo::GetManufacturer() const {
    return ReadTrimmedTextAt<459, 21>(m_buffer);
}
