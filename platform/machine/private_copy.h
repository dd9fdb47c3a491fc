// Installed files share their data with the build's payload (they are hard links to it). Before a
// machine process changes such a file, the file becomes a copy of its own, so that no change
// reaches the payload or another machine.
#pragma once

#include <filesystem>

#include "platform/include/wintypes.h"
#include "platform/machine/drive_files.h"

namespace nrv {

// Makes `file`, opened read-write from the drive's `hostPath`, the only name of its data: when it
// has other links, a copy with the same contents, mode and times takes its name, and `file`
// becomes the copy. Everything is done in the file's directory as opened beneath the drive, and
// only while `hostPath` still names `file` itself (not a link to it): ERROR_ACCESS_DENIED
// otherwise. Returns ERROR_SUCCESS or the Windows error.
DWORD EnsurePrivateCopy(const std::filesystem::path& hostPath, DriveFile& file);

}  // namespace nrv
