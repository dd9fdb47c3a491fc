// A transaction of the registry: the changes made through its keys, kept until the commit makes
// them in one step of the machine's registry database.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/guarded.h"
#include "platform/base/handle_table.h"
#include "platform/machine/registry_tree.h"

namespace nrv {

class RegistryTransaction : public KernelObject {
public:
    // `deadline` in machine microseconds, 0 for none.
    explicit RegistryTransaction(std::int64_t deadline) : deadline_(deadline) {}

    // Adds the changes when they apply after those already made (the first failure's code
    // otherwise, and nothing is added); ERROR_TRANSACTION_NOT_ACTIVE once it is over.
    LONG Add(const RegistryChanges& more, const Identity& identity);
    // Lets `look` read the key PATH below ROOT, and its subkeys, as the transaction sees them.
    LONG Look(const Identity& identity, HKEY root, const std::string& path,
              const std::function<void(RegistryStore&)>& look);
    LONG Commit(const Identity& identity);
    LONG Rollback();

    void OnClose() override { Rollback(); }

private:
    enum class State { Active, Committed, RolledBack };
    struct Work {
        State state = State::Active;
        RegistryChanges changes;
    };
    // Rolls back a transaction past its deadline; true while it is active.
    static bool Active(Work& work, std::int64_t deadline);

    const std::int64_t deadline_;
    Guarded<Work> work_;
};

}  // namespace nrv
