// How the message commands name window messages: a registered name, or a number.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrvtool {

// NAME (UTF-8, registered on the machine) or NUMBER (decimal or 0x...); throws UsageError.
UINT MessageFromArgument(const std::string& argument);
// "HARDWARE ALERT" (0xC001) for a registered message, 0x0054 for another.
std::string DescribeMessage(UINT message);
// The name of a registered message in UTF-8; empty for any other number.
std::string RegisteredNameUtf8(UINT message);

}  // namespace nrvtool
