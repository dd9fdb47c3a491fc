#include "platform/include/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/error_mapping.h"
#include "platform/base/handle_table.h"
#include "platform/include/file_time.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/file_time_ticks.h"
#include "platform/kernel32/named_pipes.h"
#include "platform/machine/drive_files.h"
#include "platform/machine/file_sharing.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/paths.h"
#include "platform/machine/private_copy.h"

namespace {

class FileObject : public nrv::KernelObject {
public:
    explicit FileObject(nrv::FileAccess access) : access(access) {}
    ~FileObject() override {
        if (fd >= 0) close(fd);
    }

    const nrv::FileAccess access;
    nrv::FileShareRecord share;
    int fd = -1;
    std::mutex io;  // one transfer at a time moves the file position, as on Windows
};

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "\\.\NAME" and "\\?\NAME" name devices, none of which the machine has (pipes aside).
bool IsDeviceName(const std::string& name) {
    return name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) &&
           (name[2] == '.' || name[2] == '?') && IsSeparator(name[3]);
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

BOOL FailWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A missing file whose directory is there is "file not found"; a missing directory is "path".
DWORD MissingFileError(const std::filesystem::path& host) {
    std::error_code ec;
    return std::filesystem::is_directory(host.parent_path(), ec) ? ERROR_FILE_NOT_FOUND
                                                                 : ERROR_PATH_NOT_FOUND;
}

DWORD OpenData(const std::filesystem::path& host, FileObject& file) {
    // O_NONBLOCK keeps a FIFO someone put into the drive from stopping the open.
    const int mode = file.access.write ? O_RDWR : O_RDONLY;
    nrv::DriveFile data;
    DWORD error = nrv::OpenInDrive(host, mode | O_NOCTTY | O_NONBLOCK, data);
    if (error == ERROR_FILE_NOT_FOUND) return MissingFileError(host);
    if (error != ERROR_SUCCESS) return error;
    struct stat st {};
    if (fstat(data.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (file.access.write) {
        error = nrv::EnsurePrivateCopy(host, data);
        if (error != ERROR_SUCCESS) return error;
    }
    fcntl(data.Fd(), F_SETFL, fcntl(data.Fd(), F_GETFL) & ~O_NONBLOCK);
    file.fd = data.Release();
    return ERROR_SUCCESS;
}

std::shared_ptr<FileObject> FileOf(HANDLE handle) {
    auto file = nrv::LookupHandleAs<FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Moves to the OVERLAPPED's position, when there is one.
bool Position(int fd, const OVERLAPPED* overlapped) {
    if (!overlapped) return true;
    const off_t offset = static_cast<off_t>(
        (static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
    return lseek(fd, offset, SEEK_SET) == offset;
}

void Report(DWORD count, LPDWORD countOut, LPOVERLAPPED overlapped) {
    if (countOut) *countOut = count;
    if (overlapped) {
        overlapped->Internal = 0;
        overlapped->InternalHigh = count;
    }
}

FILETIME FileTimeOf(const struct statx_timestamp& t) {
    const std::int64_t ticks = static_cast<std::int64_t>(nrv::kFileTimeTicksAt1970) +
                               t.tv_sec * 10'000'000 + t.tv_nsec / 100;
    return nrv::FileTimeFromTicks(ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks));
}

bool HostTimeOf(const FILETIME* time, struct timespec& out) {
    if (!time) {
        out.tv_sec = 0;
        out.tv_nsec = UTIME_OMIT;
        return true;
    }
    const std::uint64_t ticks = nrv::FileTimeTicks(*time);
    if (ticks >> 63) return false;
    const std::int64_t since1970 =
        static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(nrv::kFileTimeTicksAt1970);
    std::int64_t seconds = since1970 / 10'000'000;
    std::int64_t rest = since1970 % 10'000'000;
    if (rest < 0) {
        rest += 10'000'000;
        --seconds;
    }
    out.tv_sec = seconds;
    out.tv_nsec = rest * 100;
    return true;
}

}  // namespace

HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                  LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
    const std::string name = lpFileName;
    std::string pipe;
    if (nrv::PipeNameOf(name, pipe))
        return nrv::OpenPipe(pipe, nrv::FileAccess{(dwDesiredAccess & GENERIC_READ) != 0,
                                                   (dwDesiredAccess & GENERIC_WRITE) != 0});
    if (IsDeviceName(name)) return Fail(ERROR_FILE_NOT_FOUND);
    if (dwCreationDisposition != OPEN_EXISTING) return Fail(ERROR_INVALID_PARAMETER);
    return nrv::ApiCall(nrv::ApiFamily::Other, INVALID_HANDLE_VALUE, [&] {
        std::filesystem::path host;
        DWORD error = nrv::ResolveWindowsPath(name, host);
        if (error != ERROR_SUCCESS) return Fail(error);
        std::error_code ec;
        const auto status = std::filesystem::status(host, ec);
        if (!std::filesystem::exists(status)) return Fail(MissingFileError(host));
        if (!std::filesystem::is_regular_file(status)) return Fail(ERROR_ACCESS_DENIED);

        const nrv::FileAccess access{(dwDesiredAccess & GENERIC_READ) != 0,
                                     (dwDesiredAccess & GENERIC_WRITE) != 0};
        const nrv::FileAccess shared{(dwShareMode & FILE_SHARE_READ) != 0,
                                     (dwShareMode & FILE_SHARE_WRITE) != 0};
        auto file = std::make_shared<FileObject>(access);
        error = file->share.Admit(host, access, shared, [&] { return OpenData(host, *file); });
        if (error != ERROR_SUCCESS) return Fail(error);
        SetLastError(ERROR_SUCCESS);
        return nrv::RegisterHandle(std::move(file));
    });
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    if (nrv::IsPipeHandle(hFile)) {
        DWORD done = 0;
        if (!lpBuffer && nNumberOfBytesToRead) return FailWith(ERROR_INVALID_PARAMETER);
        BOOL ok = nrv::ReadPipe(hFile, lpBuffer, nNumberOfBytesToRead, done);
        Report(done, lpNumberOfBytesRead, lpOverlapped);
        return ok;
    }
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    if (!file->access.read) return FailWith(ERROR_ACCESS_DENIED);
    if (!lpBuffer && nNumberOfBytesToRead) return FailWith(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(file->io);
    if (!Position(file->fd, lpOverlapped)) return FailWith(ERROR_INVALID_PARAMETER);
    auto* out = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        ssize_t n = read(file->fd, out + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailWith(nrv::FileErrorFromErrno(errno, ERROR_READ_FAULT));
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    Report(done, lpNumberOfBytesRead, lpOverlapped);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    if (nrv::IsPipeHandle(hFile)) {
        DWORD done = 0;
        if (!lpBuffer && nNumberOfBytesToWrite) return FailWith(ERROR_INVALID_PARAMETER);
        BOOL ok = nrv::WritePipe(hFile, lpBuffer, nNumberOfBytesToWrite, done);
        Report(done, lpNumberOfBytesWritten, lpOverlapped);
        return ok;
    }
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    if (!file->access.write) return FailWith(ERROR_ACCESS_DENIED);
    if (!lpBuffer && nNumberOfBytesToWrite) return FailWith(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(file->io);
    if (!Position(file->fd, lpOverlapped)) return FailWith(ERROR_INVALID_PARAMETER);
    const auto* in = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = write(file->fd, in + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailWith(nrv::FileErrorFromErrno(errno, ERROR_WRITE_FAULT));
        done += static_cast<DWORD>(n);
    }
    std::int64_t now = 0;
    // Written all the same when the machine's clock cannot be read; only the stamp is missing.
    if (done > 0 && nrv::ApiCall(nrv::ApiFamily::Other, [&] { now = nrv::MachineNowMicros(); })) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {now / 1'000'000, (now % 1'000'000) * 1000}};
        futimens(file->fd, times);
    }
    Report(done, lpNumberOfBytesWritten, lpOverlapped);
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime) {
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    struct statx st {};
    if (statx(file->fd, "", AT_EMPTY_PATH, STATX_ATIME | STATX_MTIME | STATX_BTIME, &st) != 0)
        return FailWith(nrv::FileErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    if (lpCreationTime)
        *lpCreationTime = FileTimeOf((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime);
    if (lpLastAccessTime) *lpLastAccessTime = FileTimeOf(st.stx_atime);
    if (lpLastWriteTime) *lpLastWriteTime = FileTimeOf(st.stx_mtime);
    return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    if (!file->access.write) return FailWith(ERROR_ACCESS_DENIED);
    struct timespec times[2];
    if (!HostTimeOf(lpLastAccessTime, times[0]) || !HostTimeOf(lpLastWriteTime, times[1]))
        return FailWith(ERROR_INVALID_PARAMETER);
    if (futimens(file->fd, times) != 0)
        return FailWith(nrv::FileErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return TRUE;
}
