// How the library sees the description change: an inotify watch on the machine's directory. The
// Win32 build watches with a change notification instead (win32/peers/hwsim/).
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "peers/hwsim/nrvhci/live_description.h"

namespace nrv::hwsim {
namespace {

// Written in place, replaced by a rename, made or removed; the directory itself going.
constexpr std::uint32_t kWatched = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

// Watches the machine's directory before the first read, so no change after it goes unseen.
void LiveDescription::Watch() {
    Unwatch();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watch_ = fd;
    if (fd >= 0 && inotify_add_watch(fd, root_.c_str(), kWatched) < 0) {
        close(fd);
        watch_ = -1;
    }
    stale_ = true;
}

void LiveDescription::Unwatch() {
    if (watch_ >= 0) close(static_cast<int>(watch_));
    watch_ = -1;
}

// Whether hardware.json may differ from what was read last: an event names it, events were
// lost, or the directory is gone. Without a watch, always.
bool LiveDescription::FileChanged() {
    if (watch_ < 0) return true;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = read(static_cast<int>(watch_), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) ||
                (e->len && std::strcmp(e->name, kDescriptionFileName) == 0))
                stale_ = true;
            // The directory was removed or moved: watch its path again, whatever is there now.
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                Watch();
                stale_ = false;
                return true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    bool changed = stale_;
    stale_ = false;
    return changed;
}

}  // namespace nrv::hwsim
