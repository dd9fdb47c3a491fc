#include "platform/machine/screen_changes.h"

#include "platform/machine/store_changes.h"

namespace nrv {
namespace {

constexpr const char* kScreen = "screen";  // state/screen-changed

}  // namespace

FutexWord ScreenChanges() {
    return StoreChanges(kScreen);
}

void NoteScreenChange() {
    try {
        NoteStoreChanged(kScreen);
    } catch (const std::exception&) {
        // No machine selected (or its state directory is gone): nobody can be watching.
    }
}

}  // namespace nrv
