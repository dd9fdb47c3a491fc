// Files of the machine's drive opened in one step that cannot leave it. A path is first mapped as
// ResolveWindowsPath maps it (the names matched without regard to case); the open then resolves
// every component again, links included, beneath the drive's root: a link that leads out of the
// drive, an absolute link or one of /proc's magic links fails the open whenever it appears, even
// when a file is swapped for a link between the check and the open. Every file the platform opens
// for a machine program (its files, modules, programs, message files and version resources) is
// opened here and then used by its descriptor only.
#pragma once

#include <filesystem>
#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

// An open descriptor, closed when the object goes.
class DriveFile {
public:
    DriveFile() = default;
    explicit DriveFile(int fd) : fd_(fd) {}
    ~DriveFile();
    DriveFile(DriveFile&& other) noexcept : fd_(other.Release()) {}
    DriveFile& operator=(DriveFile&& other) noexcept;
    DriveFile(const DriveFile&) = delete;
    DriveFile& operator=(const DriveFile&) = delete;

    int Fd() const { return fd_; }
    // Hands the descriptor over: the object no longer closes it.
    int Release();
    // Where the host has the file now (its real path, links resolved).
    std::filesystem::path HostPath() const;
    // A name that this process can pass to calls that take a path (dlopen, exec) and that
    // reaches exactly this file, whatever is done to the drive meanwhile.
    std::string DescriptorPath() const;

private:
    int fd_ = -1;
};

// Opens `hostPath`, a path inside the drive as ResolveWindowsPath gives it, with the open(2)
// `flags` (O_CLOEXEC is added). Returns ERROR_SUCCESS, ERROR_ACCESS_DENIED for a way out of the
// drive, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, or the error the host's failure maps to.
DWORD OpenInDrive(const std::filesystem::path& hostPath, int flags, DriveFile& file);

}  // namespace nrv
