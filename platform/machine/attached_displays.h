// The displays attached to the machine: each `nrvmachine display` holds a lock on a file of
// state/displays/ named by its process id while it runs, so the machine knows a person may be
// watching (message boxes then wait for an answer) and shut-down knows whom to end. A display
// killed at any moment releases its lock with its process; the file it leaves is cleared by the
// next reader.
#pragma once

#include <sys/types.h>

#include <vector>

namespace nrv {

class DisplayAttachment {
public:
    // Registers the calling process as a display of the current machine. Throws MachineError.
    DisplayAttachment();
    ~DisplayAttachment();
    DisplayAttachment(const DisplayAttachment&) = delete;
    DisplayAttachment& operator=(const DisplayAttachment&) = delete;

private:
    int fd_ = -1;
};

// The process ids of the displays attached now: each the process the kernel names as holding its
// file's lock, so that a file named after some other process is not taken for a display.
std::vector<pid_t> AttachedDisplays();
bool DisplayAttached();

}  // namespace nrv
