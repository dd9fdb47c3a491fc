#include "platform/advapi32/registry_transaction.h"

#include <memory>

#include "platform/include/nrv/extensions.h"
#include "platform/include/transactions.h"

namespace nrv {

bool RegistryTransaction::Active(Work& work, std::int64_t deadline) {
    if (work.state == State::Active && deadline != 0 && MachineNowMicros() >= deadline) {
        work.state = State::RolledBack;
        work.changes = RegistryChanges{};
    }
    return work.state == State::Active;
}

LONG RegistryTransaction::Add(const RegistryChanges& more, const Identity& identity) {
    auto work = work_.Lock();
    if (!Active(*work, deadline_)) return ERROR_TRANSACTION_NOT_ACTIVE;
    RegistryChanges all = work->changes;
    for (const auto& change : more.List()) all.Add(change);
    LONG result = LookThroughRegistryChanges(all, identity, [](RegistryStore&) {});
    if (result == ERROR_SUCCESS) work->changes = std::move(all);
    return result;
}

LONG RegistryTransaction::Look(const Identity& identity,
                               const std::function<void(RegistryStore&)>& look) {
    auto work = work_.Lock();
    if (!Active(*work, deadline_)) return ERROR_TRANSACTION_NOT_ACTIVE;
    return LookThroughRegistryChanges(work->changes, identity, look);
}

LONG RegistryTransaction::Commit(const Identity& identity) {
    auto work = work_.Lock();
    if (!Active(*work, deadline_)) return ERROR_TRANSACTION_NOT_ACTIVE;
    LONG result = ApplyRegistryChanges(work->changes, identity);
    // Committed or not, it is over: a commit that fails rolls everything back.
    work->state = result == ERROR_SUCCESS ? State::Committed : State::RolledBack;
    work->changes = RegistryChanges{};
    return result;
}

LONG RegistryTransaction::Rollback() {
    auto work = work_.Lock();
    if (!Active(*work, deadline_)) return ERROR_TRANSACTION_NOT_ACTIVE;
    work->state = State::RolledBack;
    work->changes = RegistryChanges{};
    return ERROR_SUCCESS;
}

}  // namespace nrv

using namespace nrv;

namespace {

BOOL Answer(LONG result) {
    if (result == ERROR_SUCCESS) return TRUE;
    SetLastError(static_cast<DWORD>(result));
    return FALSE;
}

template <class Act>
BOOL WithTransaction(HANDLE handle, Act&& act) {
    auto transaction = LookupHandleAs<RegistryTransaction>(handle);
    if (!transaction) return Answer(ERROR_INVALID_HANDLE);
    return ApiCall(ApiFamily::Other, FALSE, [&] { return Answer(act(*transaction)); });
}

}  // namespace

HANDLE CreateTransaction(LPSECURITY_ATTRIBUTES, void*, DWORD, DWORD, DWORD, DWORD Timeout, WCHAR*) {
    return ApiCall(ApiFamily::Other, INVALID_HANDLE_VALUE, [&] {
        const std::int64_t deadline =
            Timeout == 0 ? 0 : MachineNowMicros() + static_cast<std::int64_t>(Timeout) * 1000;
        return RegisterHandle(std::make_shared<RegistryTransaction>(deadline));
    });
}

BOOL CommitTransaction(HANDLE TransactionHandle) {
    return WithTransaction(TransactionHandle, [](RegistryTransaction& transaction) {
        return transaction.Commit(Machine::Current().CurrentIdentity());
    });
}

BOOL RollbackTransaction(HANDLE TransactionHandle) {
    return WithTransaction(TransactionHandle,
                           [](RegistryTransaction& transaction) { return transaction.Rollback(); });
}
