// A program's resource source (docs/resources.md) as a Win32 resource script: its dialog
// templates, menus, accelerator tables, icons and bitmaps, and the string table, in Portuguese
// (Brazil) and Windows-1252 as the program has them.
#pragma once

#include <filesystem>
#include <string>

namespace nrvrc {

// The script for SOURCE (the resources' JSON); the pictures it names are written into
// PICTURES, named after their resources. WITH_STRINGS adds the agent's string table.
// Throws std::runtime_error for what the script cannot hold.
std::string ProgramResourceScript(const std::filesystem::path& source,
                                  const std::filesystem::path& pictures, bool withStrings);

}  // namespace nrvrc
