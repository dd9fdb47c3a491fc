#include "agent/devices/pc_card_info.h"

#include "agent/monitor/hardware_fields.h"

DWORD CPcCardInfo::Query(DWORD slot) {
    m_slot = slot;
    m_buffer.fill(0);
    return HardwareRequest(kNhciPcCardRecord, &m_slot, m_buffer.data());
}

std::string CPcCardInfo::GetManufacturer() const {
    return ReadTextAt<0, 80>(m_buffer);
}

std::string CPcCardInfo::GetProductName() const {
    return ReadTextAt<80, 296>(m_buffer);
}
