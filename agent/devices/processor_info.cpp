#include "agent/devices/processor_info.h"

#include "agent/monitor/hardware_fields.h"

bool CProcessorInfo::Query(DWORD index) {
    m_index = index;
    m_buffer.fill(0);
    return HardwareRequest(kNhciCpuRecord, &m_index, m_buffer.data()) == kNhciOk;
}

DWORD CProcessorInfo::GetSpeedMHz() const {
    return ReadDwordAt<0>(m_buffer);
}

BYTE CProcessorInfo::GetStepping() const {
    return ReadByteAt<4>(m_buffer);
}

BYTE CProcessorInfo::GetInfoByte() const {
    return ReadByteAt<5>(m_buffer);
}

DWORD CProcessorInfo::GetSocket() const {
    return ReadDwordAt<6>(m_buffer);
}

std::string CProcessorInfo::GetModel() const {
    return ReadTextAt<10, 223>(m_buffer);
}
