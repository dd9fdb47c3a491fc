#include "tests/support/ansi_registry_changes.h"

#include "platform/base/codepage.h"

namespace nrvtest {

nrv::RegistryChanges InStoredForm(const nrv::RegistryChanges& ansi) {
    nrv::RegistryChanges stored;
    for (auto change : ansi.List()) {
        change.path = nrv::Cp1252ToUtf8(change.path);
        change.value.name = nrv::Cp1252ToUtf8(change.value.name);
        const auto& data = change.value.data;
        change.value.data = nrv::StoredFromAnsi(change.value.type, data.data(), data.size());
        stored.Add(change);
    }
    return stored;
}

}  // namespace nrvtest
