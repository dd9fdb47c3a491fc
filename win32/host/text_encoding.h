// Texts between the sources' UTF-8 and what a resource script or table holds.
#pragma once

#include <string>
#include <string_view>

namespace nrvrc {

// UTF-8 to Windows-1252; throws std::runtime_error naming TEXT when a character has no form.
std::string Utf8ToCp1252(std::string_view text);
// UTF-8 to UTF-16 code units.
std::u16string Utf8ToUtf16(std::string_view text);
// TEXT (Windows-1252) as a quoted resource-script string: quotes doubled, backslashes, line
// feeds, carriage returns and tabs as escapes.
std::string Quoted(std::string_view cp1252);

}  // namespace nrvrc
