// Windows-1252, the machine's system code page, to and from UTF-8 at the edges facing Linux
// (declared with the platform extensions); and UTF-16LE, the form of Windows' wide texts, to and
// from UTF-8.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace nrv
