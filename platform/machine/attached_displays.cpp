#include "platform/machine/attached_displays.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/machine/machine.h"

namespace nrv {
namespace {

std::filesystem::path DisplaysDir() {
    return Machine::Current().StateDir() / "displays";
}

std::filesystem::path OwnFile() {
    return DisplaysDir() / std::to_string(getpid());
}

// The process that holds the exclusive lock on the file's inode, as the kernel lists it: a file
// named after another process proves nothing. (The inode alone: the device the list names need
// not be the one stat gives, on stacked file systems.)
std::optional<pid_t> ListedLockHolder(const struct stat& file) {
    const std::string inode = std::to_string(file.st_ino);
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, device;
        long pid = 0;
        if (!(fields >> number >> kind >> advisory >> mode >> pid >> device)) continue;
        if (kind != "FLOCK" || mode != "WRITE") continue;
        auto colon = device.rfind(':');
        if (colon != std::string::npos && device.substr(colon + 1) == inode)
            return static_cast<pid_t>(pid);
    }
    return std::nullopt;
}

// The kernel writes /proc/locks a page at a time, and a lock taken or dropped meanwhile elsewhere
// on the host moves the rest of the list: an entry may be missed in one reading, never in several.
std::optional<pid_t> LockHolder(const struct stat& file) {
    constexpr int kReadings = 5;
    std::optional<pid_t> holder;
    for (int i = 0; i < kReadings && !holder; ++i) holder = ListedLockHolder(file);
    return holder;
}

// The live display whose file this is; a stale file is removed.
std::optional<pid_t> Holder(const std::filesystem::path& file, pid_t named) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::optional<pid_t> holder;
    struct stat st {};
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        if (fstat(fd, &st) == 0) holder = LockHolder(st);
        if (holder != named) holder.reset();
    } else {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    close(fd);
    return holder;
}

}  // namespace

DisplayAttachment::DisplayAttachment() {
    std::error_code ec;
    std::filesystem::create_directories(DisplaysDir(), ec);
    // Locked under a name no reader looks at, then put in place: a reader never finds the file
    // unlocked and takes it for a stale one.
    auto file = OwnFile();
    auto making = DisplaysDir() / ("." + std::to_string(getpid()));
    fd_ = open(making.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0 ||
        rename(making.c_str(), file.c_str()) != 0) {
        if (fd_ >= 0) close(fd_);
        std::filesystem::remove(making, ec);
        throw MachineError("cannot register the display in " + file.string());
    }
}

DisplayAttachment::~DisplayAttachment() {
    std::error_code ec;
    std::filesystem::remove(OwnFile(), ec);
    close(fd_);
}

std::vector<pid_t> AttachedDisplays() {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DisplaysDir(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (auto pid = Holder(entry.path(), static_cast<pid_t>(std::stol(name))))
            pids.push_back(*pid);
    }
    return pids;
}

bool DisplayAttached() {
    try {
        return !AttachedDisplays().empty();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace nrv
