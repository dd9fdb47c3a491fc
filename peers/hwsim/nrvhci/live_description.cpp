#include "peers/hwsim/nrvhci/live_description.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "peers/hwsim/model/description_file.h"
#include "platform/include/nrv/extensions.h"

namespace nrv::hwsim {
namespace {

constexpr const char* kFileName = "hardware.json";
// Written in place, replaced by a rename, made or removed; the directory itself going.
constexpr std::uint32_t kWatched = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

LiveDescription& LiveDescription::Instance() {
    // Goes with the library: unloading it (FreeLibrary) frees what it read, as the process's end
    // does.
    static LiveDescription instance;
    return instance;
}

std::shared_ptr<const CompiledDescription> LiveDescription::Current() {
    const std::string root = MachineDirectory();
    std::lock_guard guard(lock_);
    if (root != root_) {
        root_ = root;
        path_ = root + "/" + kFileName;
        Watch();
    }
    if (FileChanged()) Load();
    return compiled_;
}

// Watches the machine's directory before the first read, so no change after it goes unseen.
void LiveDescription::Watch() {
    if (watch_ >= 0) close(watch_);
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && inotify_add_watch(watch_, root_.c_str(), kWatched) < 0) {
        close(watch_);
        watch_ = -1;
    }
    stale_ = true;
}

// Whether hardware.json may differ from what was read last: an event names it, events were
// lost, or the directory is gone. Without a watch, always.
bool LiveDescription::FileChanged() {
    if (watch_ < 0) return true;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = read(watch_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) ||
                (e->len && std::strcmp(e->name, kFileName) == 0))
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

void LiveDescription::Forget() {
    text_.clear();
    compiled_.reset();
}

// Reads the file and compiles it unless its content is what was compiled last. An invalid
// file makes requests fail until it is fixed; `nrvmachine hw show` says why.
void LiveDescription::Load() {
    std::string text;
    try {
        text = ReadDescriptionText(path_);
    } catch (const DescriptionError&) {
        Forget();
        return;
    }
    if (compiled_ && text == text_) return;
    text_ = std::move(text);
    compiled_.reset();
    try {
        compiled_ = CompileDescription(ParseDescriptionText(text_)).compiled;
    } catch (...) {
        // Not JSON, or too large to hold: no description, as for any invalid one.
    }
}

}  // namespace nrv::hwsim
