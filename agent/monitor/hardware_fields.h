// Decoding the fields of a hardware interface output buffer: little-endian unaligned numbers and
// zero-terminated texts, each read at a fixed offset that the compiler checks against the buffer.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/include/wintypes.h"

template <std::size_t Offset, std::size_t N>
BYTE ReadByteAt(const std::array<BYTE, N>& buffer) {
    static_assert(Offset < N);
    return buffer[Offset];
}

template <std::size_t Offset, std::size_t N>
WORD ReadWordAt(const std::array<BYTE, N>& buffer) {
    static_assert(Offset + 2 <= N);
    return static_cast<WORD>(buffer[Offset] | (buffer[Offset + 1] << 8));
}

template <std::size_t Offset, std::size_t N>
DWORD ReadDwordAt(const std::array<BYTE, N>& buffer) {
    static_assert(Offset + 4 <= N);
    return static_cast<DWORD>(buffer[Offset]) | (static_cast<DWORD>(buffer[Offset + 1]) << 8) |
           (static_cast<DWORD>(buffer[Offset + 2]) << 16) |
           (static_cast<DWORD>(buffer[Offset + 3]) << 24);
}

// The text ends at its first zero byte, or at the end of its area when the library filled the
// area without one: a text never runs into the next field or past the buffer.
template <std::size_t Offset, std::size_t Area, std::size_t N>
std::string ReadTextAt(const std::array<BYTE, N>& buffer) {
    static_assert(Area > 0 && Offset + Area <= N);
    std::size_t length = 0;
    while (length < Area && buffer[Offset + length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(buffer.data() + Offset), length);
}

// Removes trailing blanks, tabs, line feeds, vertical tabs, form feeds and carriage returns, and
// nothing else: bytes above 0x7F are Windows-1252 letters, whatever the C library's locale says.
std::string TrimTrailingWhitespace(std::string text);

template <std::size_t Offset, std::size_t Area, std::size_t N>
std::string ReadTrimmedTextAt(const std::array<BYTE, N>& buffer) {
    return TrimTrailingWhitespace(ReadTextAt<Offset, Area>(buffer));
}
