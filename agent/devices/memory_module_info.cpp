#include "agent/devices/memory_module_info.h"

#include <algorithm>

#include "agent/monitor/hardware_fields.h"

namespace {

constexpr std::size_t kImageSocketOffset = 4;
constexpr std::size_t kImageBufferOffset = 5;
static_assert(kImageBufferOffset + kNhciMemoryModuleRecord.outputSize + 3 ==
              CMemoryModuleInfo::kStoredImageSize);

constexpr const char* kFormFactors[8] = {"SIMM",   "PCMCIA", "NORVEL", "DIMM",
                                         "SODIMM", "RIMM",   "SRIMM",  ""};

}  // namespace

DWORD CMemoryModuleInfo::Query(BYTE socket) {
    m_socket = socket;
    m_buffer.fill(0);
    return HardwareRequest(kNhciMemoryModuleRecord, &m_socket, m_buffer.data());
}

BYTE CMemoryModuleInfo::GetSizeMB() const {
    return ReadByteAt<0>(m_buffer);
}

std::string CMemoryModuleInfo::GetFormFactor() const {
    if (GetSizeMB() == 0) return " ";
    return kFormFactors[ReadByteAt<1>(m_buffer) & 7];
}

BYTE CMemoryModuleInfo::GetSpeedNs() const {
    return ReadByteAt<2>(m_buffer);
}

std::string CMemoryModuleInfo::GetSerialNumber() const {
    return ReadTrimmedTextAt<111, 121>(m_buffer);
}

bool CMemoryModuleInfo::DiffersFrom(const CMemoryModuleInfo& other) const {
    if (GetSerialNumber() != other.GetSerialNumber()) return true;
    if (GetSizeMB() != other.GetSizeMB()) return true;
    if (GetFormFactor() != other.GetFormFactor()) return true;
    return GetSpeedNs() != other.GetSpeedNs();
}

CMemoryModuleInfo::StoredImage CMemoryModuleInfo::ToStoredImage() const {
    StoredImage image{};
    image[kImageSocketOffset] = m_socket;
    std::copy(m_buffer.begin(), m_buffer.end(), image.begin() + kImageBufferOffset);
    return image;
}

void CMemoryModuleInfo::FromStoredImage(const StoredImage& image) {
    m_socket = image[kImageSocketOffset];
    auto first = image.begin() + kImageBufferOffset;
    std::copy(first, first + m_buffer.size(), m_buffer.begin());
}
