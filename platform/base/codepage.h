// Windows-1252, the machine's system code page, to and from UTF-8 at the edges facing Linux
// (declared with the platform extensions); and UTF-16LE, the form of Windows' wide texts, to and
// from UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/include/nrv/extensions.h"  // Cp1252ToUtf8, Utf8ToCp1252

namespace nrv {

bool IsUtf8(const std::string& text);
// False for an odd number of bytes or a broken surrogate pair.
bool Utf16LeToUtf8(const std::string& utf16, std::string& utf8);
// Malformed UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16Le(const std::string& utf8);
// Code page 850, the OEM page (CF_OEMTEXT), to and from UTF-8; a character it lacks becomes '?'.
std::string Cp850ToUtf8(const std::string& text);
std::string Utf8ToCp850(const std::string& utf8);
// The Windows-1252 byte of a Unicode character; -1 when the page has none.
int Cp1252ByteOf(std::uint32_t codePoint);

// UTF-16 in 16-bit units, the form of the system's wide texts, to and from UTF-8. A lone
// surrogate is kept as its three-byte form, so every UTF-16 text comes back as it went;
// malformed UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The length of a UTF-8 text in UTF-16 units.
std::size_t Utf16Length(const std::string& utf8);
// Windows-1252 to and from UTF-16 unit by unit, as the system's ANSI functions convert: a unit
// the page has no byte for becomes '?' (a supplementary character, two units, "??").
std::u16string Cp1252ToUtf16(std::string_view text);
std::string Utf16ToCp1252(std::u16string_view utf16);
// UTF-16 units as little-endian bytes and back (an odd last byte is dropped).
std::vector<unsigned char> Utf16LeBytes(std::u16string_view units);
std::u16string Utf16LeUnits(const std::vector<unsigned char>& bytes);

}  // namespace nrv
