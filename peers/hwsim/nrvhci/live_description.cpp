#include "peers/hwsim/nrvhci/live_description.h"

#include "peers/hwsim/model/description_file.h"
#include "platform/include/nrv/extensions.h"

namespace nrv::hwsim {

LiveDescription& LiveDescription::Instance() {
    // Lives as long as the library's image; its last FreeLibrary releases what it holds.
    static LiveDescription instance;
    return instance;
}

void LiveDescription::Release() {
    std::lock_guard guard(lock_);
    Unwatch();
    root_.clear();
    path_.clear();
    stale_ = true;
    Forget();
}

std::shared_ptr<const CompiledDescription> LiveDescription::Current() {
    const std::string root = MachineDirectory();
    std::lock_guard guard(lock_);
    if (root != root_) {
        root_ = root;
        path_ = root + "/" + kDescriptionFileName;
        Watch();
    }
    if (FileChanged()) Load();
    return compiled_;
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
