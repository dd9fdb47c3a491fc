#include "platform/machine/private_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/base/error_mapping.h"

namespace nrv {
namespace {

DWORD LastError() {
    return FileErrorFromErrno(errno, ERROR_ACCESS_DENIED);
}

bool CopyData(int from, int to) {
    char buffer[64 * 1024];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            done += w;
        }
        at += n;
    }
}

}  // namespace

DWORD EnsurePrivateCopy(const std::filesystem::path& hostPath, DriveFile& file) {
    struct stat st {};
    if (fstat(file.Fd(), &st) != 0) return LastError();
    if (st.st_nlink <= 1) return ERROR_SUCCESS;
    DriveFile dir;
    DWORD error = OpenInDrive(hostPath.parent_path(), O_PATH | O_DIRECTORY, dir);
    if (error != ERROR_SUCCESS) return error;
    const std::string name = hostPath.filename().string();
    struct stat named {};
    if (fstatat(dir.Fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != st.st_dev || named.st_ino != st.st_ino)
        return ERROR_ACCESS_DENIED;
    std::random_device random;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".copy-%08x%08x", random(), random());
    // Appended, not "." + name: GCC 12 at -O3 takes that for an overlapping copy (-Wrestrict).
    std::string temp = ".";
    temp += name;
    temp += suffix;
    DriveFile copy(
        openat(dir.Fd(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (copy.Fd() < 0) return LastError();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (!CopyData(file.Fd(), copy.Fd()) || fchmod(copy.Fd(), st.st_mode & 07777) != 0 ||
        futimens(copy.Fd(), times) != 0 || lseek(copy.Fd(), 0, SEEK_SET) != 0 ||
        renameat(dir.Fd(), temp.c_str(), dir.Fd(), name.c_str()) != 0) {
        error = LastError();
        unlinkat(dir.Fd(), temp.c_str(), 0);
        return error;
    }
    file = std::move(copy);
    return ERROR_SUCCESS;
}

}  // namespace nrv
