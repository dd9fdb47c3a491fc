// The system's own message texts: the text of every error code the platform layer reports, in
// the system's language, as FormatMessage with FORMAT_MESSAGE_FROM_SYSTEM gives them.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

// The machine's system language: Portuguese (Brazil), the language the agent is written for.
constexpr WORD kSystemLanguage = 0x0416;

// The text of error `code` in Windows-1252, ending in a line break ("\r\n") as the system's texts
// do; null when the system has none.
const std::string* SystemMessageText(DWORD code);

}  // namespace nrv
