#include "agent/devices/battery_info.h"

#include "agent/monitor/hardware_fields.h"

bool CBatteryInfo::Query(DWORD index) {
    m_index = index;
    m_buffer.fill(0);
    return HardwareRequest(kNhciBatteryRecord, &m_index, m_buffer.data()) == kNhciOk;
}

std::string CBatteryInfo::GetSerialNumber() const {
    return ReadTextAt<47, 37>(m_buffer);
}

DWORD CBatteryInfo::GetLostCapacityPercent() const {
    const ULONGLONG design = ReadDwordAt<84>(m_buffer);
    const ULONGLONG fullCharge = ReadDwordAt<102>(m_buffer);
    if (design == 0 || fullCharge >= design) return 0;
    return static_cast<DWORD>((design - fullCharge) * 100 / design);
}
