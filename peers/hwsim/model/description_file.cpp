// Reading, replacing and locking the description file with POSIX calls; the Win32 build reads it
// with its own (win32/peers/hwsim/description_file.cpp).
#include "peers/hwsim/model/description_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nrv::hwsim {
namespace {

std::string Why(const std::filesystem::path& path, const char* doing) {
    return std::string("cannot ") + doing + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::string ReadDescriptionText(const std::filesystem::path& path, struct stat* st) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw DescriptionError(Why(path, "open"));
    if (st && fstat(fd, st) != 0) {
        std::string why = Why(path, "examine");
        close(fd);
        throw DescriptionError(why);
    }
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string why = Why(path, "read");
            close(fd);
            throw DescriptionError(why);
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxDescriptionBytes) {
            close(fd);
            throw DescriptionError(path.string() + " is larger than " +
                                   std::to_string(kMaxDescriptionBytes) + " bytes");
        }
    }
    close(fd);
    return text;
}

void ReplaceDescriptionFile(const std::filesystem::path& path, const std::string& text) {
    std::string tmp = path.string() + ".tmp" + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw DescriptionError(Why(tmp, "create"));
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string why = Why(tmp, "write");
            close(fd);
            unlink(tmp.c_str());
            throw DescriptionError(why);
        }
        done += static_cast<std::size_t>(n);
    }
    bool synced = fsync(fd) == 0;
    std::string why = synced ? "" : Why(tmp, "write");
    if (close(fd) != 0 && synced) why = Why(tmp, "write");
    if (!why.empty()) {
        unlink(tmp.c_str());
        throw DescriptionError(why);
    }
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        std::string why = Why(path, "replace");
        unlink(tmp.c_str());
        throw DescriptionError(why);
    }
}

DescriptionWriteLock::DescriptionWriteLock(const std::filesystem::path& path) {
    std::string lockPath = path.string() + ".lock";
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw DescriptionError(Why(lockPath, "open"));
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        std::string why = Why(lockPath, "lock");
        close(fd_);
        throw DescriptionError(why);
    }
}

DescriptionWriteLock::~DescriptionWriteLock() {
    flock(fd_, LOCK_UN);
    close(fd_);
}

}  // namespace nrv::hwsim
