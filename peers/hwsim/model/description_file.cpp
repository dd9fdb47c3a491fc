#include "peers/hwsim/model/description_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/include/nrv/extensions.h"

namespace nrv::hwsim {
namespace {

std::string Why(const std::filesystem::path& path, const char* doing) {
    return std::string("cannot ") + doing + " " + path.string() + ": " + std::strerror(errno);
}

// nlohmann's parser is not recursive, but a deep document is costly to walk and destroy.
int Nesting(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::filesystem::path DescriptionPath() {
    return std::filesystem::path(MachineDirectory()) / "hardware.json";
}

Json ParseDescriptionText(const std::string& text) {
    if (text.size() > kMaxDescriptionBytes)
        throw DescriptionError("is larger than " + std::to_string(kMaxDescriptionBytes) + " bytes");
    if (Nesting(text) > kMaxNesting)
        throw DescriptionError("nests deeper than " + std::to_string(kMaxNesting) + " levels");
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 3: ..." without the tag.
        std::string what = e.what();
        auto tag = what.find("] ");
        throw DescriptionError("is not JSON: " +
                               (tag == std::string::npos ? what : what.substr(tag + 2)));
    }
}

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
