// The insert and escape rules of message texts (%1!d!, %n, %%, ...), as FormatMessage applies
// them; format_message.h describes the rules.
#pragma once

#include <cstddef>
#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

// Fills the inserts of `text` from `arguments` (one DWORD_PTR per insert number, null when the
// caller gave none) or, with `ignoreInserts`, copies them as they stand, and resolves the
// escapes. Returns ERROR_SUCCESS, ERROR_INVALID_PARAMETER for an insert that has no argument
// array, a null text argument or a form that is not offered, or ERROR_INSUFFICIENT_BUFFER as soon
// as the message would be longer than `maxLength`: no insert is made that would not fit.
DWORD ExpandMessageText(const std::string& text, bool ignoreInserts, const DWORD_PTR* arguments,
                        std::size_t maxLength, std::string& out);

}  // namespace nrv
