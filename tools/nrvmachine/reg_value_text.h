// Values as the reg command writes them on its command line and shows them: type names, the
// data of `reg add /d` and the data column of `reg query`. Texts are in Windows-1252.
#pragma once

#include <string>
#include <vector>

#include "platform/include/registry.h"

namespace nrvtool {

// REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY, REG_DWORD or REG_NONE, in any case.
bool ParseRegType(const std::string& name, DWORD& type);
// The type's name, or "(type N)" for a type this tool does not name.
std::string RegTypeName(DWORD type);

// The bytes `reg add /t TYPE /d DATA` stores: strings with their terminating zero, REG_MULTI_SZ
// items separated by "\0", REG_DWORD in decimal or 0x hex, REG_BINARY and REG_NONE as hex
// digits. Throws UsageError for data the type cannot take.
std::vector<BYTE> ParseRegData(DWORD type, const std::string& data);

// The data as `reg query` shows it.
std::string FormatRegData(DWORD type, const std::vector<BYTE>& data);

}  // namespace nrvtool
