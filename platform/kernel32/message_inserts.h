// The insert and escape rules of message texts (%1!d!, %n, %%, ...), as FormatMessage applies
// them; format_message.h describes the rules.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

// Fills the inserts of `text` from `arguments` (one DWORD_PTR per insert number, null when the
// caller gave none) or, with `ignoreInserts`, copies them as they stand, and resolves the
// escapes. Returns ERROR_SUCCESS, or ERROR_INVALID_PARAMETER for an insert that has no argument
// array, a null text argument or a form that is not offered.
DWORD ExpandMessageText(const std::string& text, bool ignoreInserts, const DWORD_PTR* arguments,
                        std::string& out);

}  // namespace nrv
