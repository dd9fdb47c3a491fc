// Windows-1252, the machine's system code page, to and from UTF-8 at the edges facing Linux.
#pragma once

#include <string>

namespace nrv {

std::string Cp1252ToUtf8(const std::string& text);
// Characters without a Windows-1252 form become '?'. Returns false when any did.
bool Utf8ToCp1252(const std::string& utf8, std::string& out);
std::string Utf8ToCp1252(const std::string& utf8);

}  // namespace nrv
