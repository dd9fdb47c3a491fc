// A machine module's own resources as a Win32 resource script: the version resource and the
// message table its source carries (NRV_VERSION_RESOURCE, NRV_MESSAGE_TABLE), read from the
// source text, so the two builds share one definition.
#pragma once

#include <filesystem>
#include <string>

namespace nrvrc {

// The script for the module whose source is SOURCE (a program when IS_PROGRAM, else a DLL);
// a message table is written as BINARY, which the script names. Throws std::runtime_error when
// the source carries neither.
std::string ModuleResourceScript(const std::filesystem::path& source,
                                 const std::filesystem::path& binary, bool isProgram);

}  // namespace nrvrc
