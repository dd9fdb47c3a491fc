// Installed files share their data with the build's payload (they are hard links to it). Before a
// machine process changes such a file, the file becomes a copy of its own, so that no change
// reaches the payload or another machine.
#pragma once

#include <filesystem>

#include "platform/include/wintypes.h"

namespace nrv {

// Makes the file at `hostPath` the only name of its data (a copy with the same contents, mode and
// times, when it has other links). Returns ERROR_SUCCESS or the Windows error.
DWORD EnsurePrivateCopy(const std::filesystem::path& hostPath);

}  // namespace nrv
