#include "platform/machine/store_changes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/base/guarded.h"
#include "platform/machine/shared_record.h"

namespace nrv {
namespace {

struct ChangesRecord {
    std::atomic<std::uint32_t> changes;
};

// A store's record, with the file name it is mapped from (which the record only points to).
struct StoreRecord {
    explicit StoreRecord(const std::string& store)
        : file(store + "-changed"), record(file.c_str(), [](void*) {}) {}
    const std::string file;
    SharedRecord<ChangesRecord> record;
};

// One per store, each kept for the rest of the process, as its mapping is.
SharedRecord<ChangesRecord>& RecordOf(const char* store) {
    static auto* all = new Guarded<std::map<std::string, std::unique_ptr<StoreRecord>>>;
    auto records = all->Lock();
    auto& found = (*records)[store];
    if (!found) found = std::make_unique<StoreRecord>(store);
    return found->record;
}

}  // namespace

FutexWord StoreChanges(const char* store) {
    return FutexWord{&RecordOf(store).Of(Machine::Current()).changes, true};
}

void NoteStoreChanged(const char* store) {
    BumpFutexWord(StoreChanges(store));
}

}  // namespace nrv
