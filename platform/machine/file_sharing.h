// The share modes of open files, machine-wide: every process of the machine sees which handles
// read or write a file and which kinds of access they deny to others.
#pragma once

#include <filesystem>

#include "platform/include/wintypes.h"

namespace nrv {

struct FileAccess {
    bool read = false;
    bool write = false;
};

// The share-mode record of one handle, held while the handle is open. The record lives in open
// file description locks on a lock file in the machine's state directory, so it also ends when
// the process dies.
class FileShareRecord {
public:
    FileShareRecord() = default;
    ~FileShareRecord();
    FileShareRecord(const FileShareRecord&) = delete;
    FileShareRecord& operator=(const FileShareRecord&) = delete;

    // Records `access` with what the handle lets others do (`shared`) for the machine file at
    // `hostPath`, unless it conflicts with a handle already open: ERROR_SHARING_VIOLATION.
    // `whileAdmitted` runs while no other handle can be admitted to the file (opening the file
    // itself goes there); its error ends the admission. Returns ERROR_SUCCESS or the error.
    template <class Fn>
    DWORD Admit(const std::filesystem::path& hostPath, FileAccess access, FileAccess shared,
                Fn&& whileAdmitted) {
        DWORD error = Enter(hostPath, access, shared);
        if (error == ERROR_SUCCESS) error = whileAdmitted();
        return Leave(error, access, shared);
    }

private:
    DWORD Enter(const std::filesystem::path& hostPath, FileAccess access, FileAccess shared);
    DWORD Leave(DWORD error, FileAccess access, FileAccess shared);

    int lockFd_ = -1;
};

}  // namespace nrv
