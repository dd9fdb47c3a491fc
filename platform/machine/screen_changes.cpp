#include "platform/machine/screen_changes.h"

#include <atomic>
#include <cstdint>

#include "platform/machine/shared_record.h"

namespace nrv {
namespace {

constexpr std::uint32_t kScreenMagic = 0x5343524E;  // "SCRN"

struct ScreenRecord {
    std::atomic<std::uint32_t> magic;
    std::atomic<std::uint32_t> changes;
};

void MakeRecord(void* p) {
    auto* record = static_cast<ScreenRecord*>(p);
    if (record->magic.load() == kScreenMagic) return;
    record->changes = 0;
    record->magic = kScreenMagic;
}

SharedRecord<ScreenRecord> g_screen("screen", MakeRecord);

}  // namespace

FutexWord ScreenChanges() {
    return FutexWord{&g_screen.Of(Machine::Current()).changes, true};
}

void NoteScreenChange() {
    try {
        BumpFutexWord(ScreenChanges());
    } catch (const std::exception&) {
        // No machine selected (or its state directory is gone): nobody can be watching.
    }
}

}  // namespace nrv
