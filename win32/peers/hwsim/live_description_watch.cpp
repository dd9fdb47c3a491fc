// How the library sees the description change on Windows: a change notification on the
// machine's directory (names, sizes and times of its files). The notification does not name
// the file, so any change there makes the library read the file again; Load compiles it only
// when its text differs.
#include <windows.h>

#include "peers/hwsim/nrvhci/live_description.h"

namespace nrv::hwsim {
namespace {

constexpr DWORD kWatched =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

HANDLE AsHandle(std::intptr_t watch) {
    return reinterpret_cast<HANDLE>(watch);
}

}  // namespace

// Watches the machine's directory before the first read, so no change after it goes unseen.
void LiveDescription::Watch() {
    Unwatch();
    watch_ = reinterpret_cast<std::intptr_t>(
        FindFirstChangeNotificationA(root_.c_str(), FALSE, kWatched));
    stale_ = true;
}

void LiveDescription::Unwatch() {
    if (watch_ != -1) FindCloseChangeNotification(AsHandle(watch_));
    watch_ = -1;
}

// Whether hardware.json may differ from what was read last; without a watch, always.
bool LiveDescription::FileChanged() {
    if (watch_ == -1) return true;
    if (WaitForSingleObject(AsHandle(watch_), 0) == WAIT_OBJECT_0) {
        stale_ = true;
        // A directory that went away ends the notification: watch its path again.
        if (!FindNextChangeNotification(AsHandle(watch_))) Watch();
    }
    bool changed = stale_;
    stale_ = false;
    return changed;
}

}  // namespace nrv::hwsim
