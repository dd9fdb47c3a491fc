#include "platform/machine/drive_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/error_mapping.h"
#include "platform/machine/machine.h"

namespace nrv {
namespace {

// The kernel gives up on a resolution that a rename elsewhere may have disturbed; it is tried
// again this many times before the open fails.
constexpr int kRaceRetries = 16;

int OpenBeneath(int dirFd, const std::string& relative, int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        int fd = static_cast<int>(syscall(SYS_openat2, dirFd, relative.c_str(), &how, sizeof how));
        if (fd >= 0 || errno != EAGAIN || attempt == kRaceRetries) return fd;
    }
}

DWORD OpenError(int error) {
    return FileErrorFromErrno(error, ERROR_ACCESS_DENIED);
}

}  // namespace

DriveFile::~DriveFile() {
    if (fd_ >= 0) close(fd_);
}

DriveFile& DriveFile::operator=(DriveFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

int DriveFile::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

std::filesystem::path DriveFile::HostPath() const {
    std::error_code ec;
    return std::filesystem::read_symlink(DescriptorPath(), ec);
}

std::string DriveFile::DescriptorPath() const {
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd_);
}

DWORD OpenInDrive(const std::filesystem::path& hostPath, int flags, DriveFile& file) {
    const std::filesystem::path drive = Machine::Current().DriveRoot();
    const std::filesystem::path relative = hostPath.lexically_normal().lexically_relative(drive);
    if (relative.empty() || *relative.begin() == "..") return ERROR_ACCESS_DENIED;
    DriveFile root(open(drive.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root.Fd() < 0) return FileErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
    int fd = OpenBeneath(root.Fd(), relative.string(), flags);
    if (fd < 0) return OpenError(errno);
    file = DriveFile(fd);
    return ERROR_SUCCESS;
}

}  // namespace nrv
