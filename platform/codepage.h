// Windows-1252, the machine's system code page, to and from UTF-8 at the edges facing Linux;
// and UTF-16LE, the form of Windows' wide texts, to and from UTF-8.
#pragma once

#include <string>

namespace nrv {

std::string Cp1252ToUtf8(const std::string& text);
// Characters without a Windows-1252 form become '?'. Returns false when any did.
bool Utf8ToCp1252(const std::string& utf8, std::string& out);
std::string Utf8ToCp1252(const std::string& utf8);

bool IsUtf8(const std::string& text);
// False for an odd number of bytes or a broken surrogate pair.
bool Utf16LeToUtf8(const std::string& utf16, std::string& utf8);
// Malformed UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16Le(const std::string& utf8);

}  // namespace nrv
