#include "peers/hwsim/nrvhci/live_description.h"

#include <time.h>

#include "peers/hwsim/model/description_file.h"
#include "platform/include/nrv_extensions.h"

namespace nrv::hwsim {
namespace {

// File time stamps come from a coarse clock (and some file systems keep whole seconds), and a
// freed inode is soon reused: two files written this close together may look the same.
constexpr long kTimestampDoubtSeconds = 2;

}  // namespace

bool LiveDescription::FileIdentity::operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
}

LiveDescription::FileIdentity LiveDescription::IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool LiveDescription::IsRecent(const struct stat& st) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The change time moves with every write and rename, so it is the newest stamp.
    return now.tv_sec - st.st_ctim.tv_sec <= kTimestampDoubtSeconds;
}

LiveDescription& LiveDescription::Instance() {
    static LiveDescription* instance = new LiveDescription;  // outlives every caller's exit path
    return *instance;
}

std::shared_ptr<const CompiledDescription> LiveDescription::Current() {
    const std::filesystem::path root = MachineDirectory();
    std::lock_guard guard(lock_);
    if (root.native() != root_) {
        root_ = root.native();
        path_ = (root / "hardware.json").native();
        Forget();
    }
    struct stat st;
    if (stat(path_.c_str(), &st) != 0) {
        Forget();
        return nullptr;
    }
    if (!loaded_ || !(IdentityOf(st) == identity_) || recent_) Load();
    return compiled_;
}

void LiveDescription::Forget() {
    loaded_ = false;
    text_.clear();
    compiled_.reset();
}

// Reads the file and compiles it unless its content is what was compiled last. An invalid
// file makes requests fail until it is fixed; `nrvmachine hw show` says why.
void LiveDescription::Load() {
    struct stat st;
    std::string text;
    try {
        text = ReadDescriptionText(path_, &st);
    } catch (const DescriptionError&) {
        Forget();
        return;
    }
    identity_ = IdentityOf(st);
    recent_ = IsRecent(st);
    if (loaded_ && text == text_) return;
    loaded_ = true;
    text_ = std::move(text);
    compiled_.reset();
    try {
        compiled_ = CompileDescription(ParseDescriptionText(text_)).compiled;
    } catch (...) {
        // Not JSON, or too large to hold: no description, as for any invalid one.
    }
}

}  // namespace nrv::hwsim
