// CMemoryModuleInfo: the description of one memory socket's module, and the 240-byte image in
// which the settings keep it between runs to notice a changed memory configuration.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "agent/monitor/hardware_interface.h"
#include "framework/core/object.h"
#include "platform/include/wintypes.h"

class CMemoryModuleInfo : public CObject {
public:
    CMemoryModuleInfo() = default;
    ~CMemoryModuleInfo() override = default;
    // A module record is copied as a value (the settings keep and compare copies).
    CMemoryModuleInfo(const CMemoryModuleInfo& other)
        : CObject(), m_socket(other.m_socket), m_buffer(other.m_buffer) {}
    CMemoryModuleInfo& operator=(const CMemoryModuleInfo& other) {
        m_socket = other.m_socket;
        m_buffer = other.m_buffer;
        return *this;
    }

    static constexpr std::size_t kStoredImageSize = 240;
    using StoredImage = std::array<BYTE, kStoredImageSize>;

    // Sockets count from 0. Returns the library's result: 0 filled, 1 no such socket (ends an
    // enumeration of sockets 0, 1, 2, ...), other values failures.
    DWORD Query(BYTE socket);

    BYTE GetSocket() const { return m_socket; }
    BYTE GetSizeMB() const;  // 0: the socket is empty
    // "SIMM", "PCMCIA", "NORVEL", "DIMM", "SODIMM", "RIMM", "SRIMM" or "" by code; " " when empty.
    std::string GetFormFactor() const;
    BYTE GetSpeedNs() const;
    std::string GetSerialNumber() const;

    // True when the two describe different modules: serial number, size, form factor, speed.
    bool DiffersFrom(const CMemoryModuleInfo& other) const;

    // Bytes 0-3 and 237-239 carry no data: written as 0, ignored when read. Byte 4 is the
    // socket, bytes 5-236 the buffer.
    StoredImage ToStoredImage() const;
    void FromStoredImage(const StoredImage& image);

private:
    BYTE m_socket = 0;
    std::array<BYTE, kNhciMemoryModuleRecord.outputSize> m_buffer{};
};
