// Key names as the reg command and .reg files write them: a root (HKLM or HKEY_LOCAL_MACHINE,
// HKCU, HKU, HKCR) and the path below it, joined by a backslash.
#pragma once

#include <string>

#include "platform/include/registry.h"

namespace nrvtool {

struct RegKeyPath {
    HKEY root = nullptr;
    std::string subkey;  // without leading or trailing backslash; "" for the root itself
};

// False when the text does not start with a root name.
bool ParseRegKeyPath(const std::string& text, RegKeyPath& path);

// "HKEY_LOCAL_MACHINE\SOFTWARE\..." for a root and a path below it.
std::string FullKeyName(HKEY root, const std::string& subkey);

}  // namespace nrvtool
