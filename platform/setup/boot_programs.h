// The standing programs a machine starts when it boots: the machine file state/boot-programs,
// one Windows command line a line (Windows-1252), started in order by `nrvmachine boot`, each
// detached (a console of its own) as the machine's user.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

// Adds a command line to the list. ERROR_INVALID_PARAMETER for an empty one or one holding a
// line break; ERROR_WRITE_FAULT when the file cannot be written.
DWORD AddBootProgram(const std::string& commandLine);

}  // namespace nrv
