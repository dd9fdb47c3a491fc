#include "peers/hwlinux/reader/state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace nrv::hwlinux {
namespace {

constexpr std::size_t kStateLimit = 16 * 1024 * 1024;

// Holds an exclusive lock on the file's lock file while it lives.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path)
        : fd_(open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

void WriteWhole(const std::filesystem::path& path, const std::string& text) {
    const auto temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
}

}  // namespace

nlohmann::json StateFile::Read() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return nlohmann::json::object();
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().size() > kStateLimit) return nlohmann::json::object();
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    return doc.is_object() ? doc : nlohmann::json::object();
}

nlohmann::json StateFile::Update(const std::function<void(nlohmann::json&)>& change) const {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    FileLock lock(path_);
    nlohmann::json before = Read();
    nlohmann::json after = before;
    change(after);
    if (after != before) WriteWhole(path_, after.dump(1));
    return after;
}

}  // namespace nrv::hwlinux
