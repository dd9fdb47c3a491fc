#include "platform/machine/file_sharing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/machine/machine.h"

namespace nrv {
namespace {

// One byte of the lock file per fact. A handle holds a read lock on each byte that is true of it;
// the gate is write-locked by whoever is being admitted, so checking and recording are one step.
enum LockByte : off_t { kGate = 0, kReads = 1, kWrites = 2, kDeniesRead = 3, kDeniesWrite = 4 };

bool Lock(int fd, short type, off_t byte, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    int rc;
    do {
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// True when another handle holds the fact.
bool HeldByOthers(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

// Machine files have their share record beside the state of the machine, under the same relative
// path. ':' cannot occur in a Windows name, so a record never meets a machine directory.
std::filesystem::path LockFileFor(const std::filesystem::path& hostPath, std::error_code& ec) {
    const Machine& m = Machine::Current();
    auto file = std::filesystem::canonical(hostPath, ec);
    if (ec) return {};
    auto drive = std::filesystem::canonical(m.DriveRoot(), ec);
    if (ec) return {};
    const auto relative = file.lexically_relative(drive);
    if (relative.empty() || *relative.begin() == "..") {
        ec = std::make_error_code(std::errc::permission_denied);
        return {};
    }
    auto lock = m.StateDir() / "shares" / relative;
    lock += ":share";
    std::filesystem::create_directories(lock.parent_path(), ec);
    return lock;
}

}  // namespace

FileShareRecord::~FileShareRecord() {
    if (lockFd_ >= 0) close(lockFd_);
}

DWORD FileShareRecord::Enter(const std::filesystem::path& hostPath, FileAccess access,
                             FileAccess shared) {
    // A handle without data access takes part in no sharing, as on NT.
    if (!access.read && !access.write) return ERROR_SUCCESS;
    std::error_code ec;
    auto lockPath = LockFileFor(hostPath, ec);
    if (ec)
        return ec == std::errc::no_such_file_or_directory ? ERROR_FILE_NOT_FOUND
                                                          : ERROR_ACCESS_DENIED;
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || !Lock(lockFd_, F_WRLCK, kGate, true)) return ERROR_ACCESS_DENIED;
    const bool conflict = (access.read && HeldByOthers(lockFd_, kDeniesRead)) ||
                          (access.write && HeldByOthers(lockFd_, kDeniesWrite)) ||
                          (!shared.read && HeldByOthers(lockFd_, kReads)) ||
                          (!shared.write && HeldByOthers(lockFd_, kWrites));
    return conflict ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
}

DWORD FileShareRecord::Leave(DWORD error, FileAccess access, FileAccess shared) {
    if (lockFd_ < 0) return error;
    if (error == ERROR_SUCCESS) {
        const std::pair<bool, off_t> facts[] = {{access.read, kReads},
                                                {access.write, kWrites},
                                                {!shared.read, kDeniesRead},
                                                {!shared.write, kDeniesWrite}};
        for (const auto& [holds, byte] : facts)
            if (holds && !Lock(lockFd_, F_RDLCK, byte, false)) error = ERROR_ACCESS_DENIED;
    }
    if (error == ERROR_SUCCESS) {
        Lock(lockFd_, F_UNLCK, kGate, false);
    } else {
        close(lockFd_);
        lockFd_ = -1;
    }
    return error;
}

}  // namespace nrv
