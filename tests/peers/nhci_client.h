// Calls NRVHCI.DLL as the agent does (by name, from the payload folder) and reads its answers at
// the record offsets. Buffers sit against an inaccessible page, so a library that reads or
// writes one byte past what it was given crashes the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrvtest {

using NhciRequestProc = DWORD(WINAPI*)(DWORD, DWORD, DWORD, DWORD, LPVOID, LPVOID);
using NhciGetVersionProc = DWORD(WINAPI*)(LPDWORD);

// The library, loaded once per process: the description-driven one, or the one for Linux
// machines (payload folder "linux").
struct NhciLibrary {
    static const NhciLibrary& Get();
    static const NhciLibrary& Linux();
    void* handle = nullptr;
    NhciRequestProc request = nullptr;
    NhciGetVersionProc getVersion = nullptr;
};

// `size` bytes that end where an inaccessible page begins. Filled with `preset`.
class GuardedBytes {
public:
    GuardedBytes(std::size_t size, std::uint8_t preset);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::vector<std::uint8_t> Bytes() const { return {data_, data_ + size_}; }
    // An address whose first byte is already inaccessible: reading it crashes.
    static void* Forbidden();

private:
    void* map_ = nullptr;
    std::size_t mapSize_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// One call of NHCIRequest with guarded input and output.
struct Answer {
    DWORD result = 0xFFFFFFFF;
    std::vector<std::uint8_t> out;
};
// `input` empty: the request gets an input pointer it must not read.
Answer Ask(DWORD requestClass, DWORD function, DWORD outputSize,
           const std::vector<std::uint8_t>& input, std::uint8_t preset = 0,
           const NhciLibrary& library = NhciLibrary::Get());
std::vector<std::uint8_t> Index32(std::uint32_t index);

// Little-endian fields and zero-terminated texts at byte offsets.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t offset);
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t offset);
// The text at `offset`, up to its terminator or `room` bytes.
std::string TextAt(const std::vector<std::uint8_t>& b, std::size_t offset, std::size_t room);

}  // namespace nrvtest
