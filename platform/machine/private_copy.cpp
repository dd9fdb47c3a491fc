#include "platform/machine/private_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/file_errors.h"

namespace nrv {

DWORD EnsurePrivateCopy(const std::filesystem::path& hostPath) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return FileErrorFromErrno(errno, ERROR_ACCESS_DENIED);
    if (st.st_nlink <= 1) return ERROR_SUCCESS;
    std::string tempName = ".";
    tempName += hostPath.filename().string();
    tempName += ".copy-XXXXXX";
    std::string temp = (hostPath.parent_path() / tempName).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) return FileErrorFromErrno(errno, ERROR_ACCESS_DENIED);
    close(fd);
    std::error_code ec;
    std::filesystem::copy_file(hostPath, temp, std::filesystem::copy_options::overwrite_existing,
                               ec);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (!ec && (chmod(temp.c_str(), st.st_mode & 07777) != 0 ||
                utimensat(AT_FDCWD, temp.c_str(), times, 0) != 0 ||
                rename(temp.c_str(), hostPath.c_str()) != 0))
        ec.assign(errno, std::generic_category());
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return FileErrorFromErrno(ec.value(), ERROR_ACCESS_DENIED);
    }
    return ERROR_SUCCESS;
}

}  // namespace nrv
