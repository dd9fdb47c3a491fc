#include "platform/advapi32/registry_transaction.h"

#include <algorithm>
#include <memory>
#include <vector>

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

namespace {

// HKEY_CURRENT_USER and HKEY_CLASSES_ROOT name keys that HKEY_USERS and HKEY_LOCAL_MACHINE name
// too.
bool IsAlias(HKEY root) {
    return root != HKEY_LOCAL_MACHINE && root != HKEY_USERS;
}

// A key made or a value written below HKEY_LOCAL_MACHINE or HKEY_USERS fails only for want of
// the caller's right to change that part of the registry, whatever the transaction did before:
// a missing key is made on the way, and an earlier change that could take the key away needed the
// same right. Such changes are tried alone; the others after every change so far, so that a
// transaction of many values costs each of them one try, not one per value before it.
bool TriedAlone(const RegistryChanges& changes) {
    using Kind = RegistryChanges::Kind;
    for (const auto& change : changes.List())
        if ((change.kind != Kind::CreateKey && change.kind != Kind::SetValue) ||
            IsAlias(change.root))
            return false;
    return true;
}

// Whether one path lies on the other's way: the same key, or one above the other.
bool OnTheWay(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (FoldRegistryName(a[i]) != FoldRegistryName(b[i])) return false;
    return true;
}

// The changes that can make a difference to the key PATH below ROOT and its subkeys: those of
// the key, of a key above it and of a key below it. Keys reached through HKEY_CURRENT_USER or
// HKEY_CLASSES_ROOT are also keys of the other roots, so with those every change counts.
RegistryChanges ChangesBearingOn(const RegistryChanges& changes, HKEY root,
                                 const std::string& path) {
    const auto& list = changes.List();
    if (IsAlias(root) ||
        std::any_of(list.begin(), list.end(), [](const auto& c) { return IsAlias(c.root); }))
        return changes;
    const auto names = SplitRegistryPath(path);
    RegistryChanges bearing;
    for (const auto& change : list)
        if (change.root == root && OnTheWay(SplitRegistryPath(change.path), names))
            bearing.Add(change);
    return bearing;
}

}  // namespace

LONG RegistryTransaction::Add(const RegistryChanges& more, const Identity& identity) {
    auto work = work_.Lock();
    if (!Active(*work, deadline_)) return ERROR_TRANSACTION_NOT_ACTIVE;
    auto nothing = [](RegistryStore&) {};
    if (TriedAlone(more)) {
        LONG result = LookThroughRegistryChanges(more, identity, nothing);
        if (result == ERROR_SUCCESS)
            for (const auto& change : more.List()) work->changes.Add(change);
        return result;
    }
    RegistryChanges all = work->changes;
    for (const auto& change : more.List()) all.Add(change);
    LONG result = LookThroughRegistryChanges(all, identity, nothing);
    if (result == ERROR_SUCCESS) work->changes = std::move(all);
    return result;
}

LONG RegistryTransaction::Look(const Identity& identity, HKEY root, const std::string& path,
                               const std::function<void(RegistryStore&)>& look) {
    auto work = work_.Lock();
    if (!Active(*work, deadline_)) return ERROR_TRANSACTION_NOT_ACTIVE;
    return LookThroughRegistryChanges(ChangesBearingOn(work->changes, root, path), identity, look);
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
