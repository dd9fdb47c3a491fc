// Words for what the agent tells its outside libraries: the meaning of each AlertType and the
// DMI event argument taken apart, for `nrvmachine notices`.
#pragma once

#include <cstdint>
#include <string>

namespace nrvtool {

// "drive failure predicted", "not used" (codes 4 and 13), "unknown alert type" above 23.
const char* AlertTypeMeaning(std::uint32_t type);

// What the argument of a DMI event of this type says ("IDE drive 3", "monitor 1"), or "" when
// there is nothing to take apart (types whose argument is always 0).
std::string DmiArgumentWords(std::uint32_t type, std::uint32_t argument);

}  // namespace nrvtool
