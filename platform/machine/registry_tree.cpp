#include "platform/machine/registry_tree.h"

#include "platform/machine/registry_access.h"

namespace nrv {
namespace {

void ReadKey(RegistryStore& store, std::int64_t id, const std::string& path, bool recursive,
             std::vector<RegistryKeyContents>& keys) {
    RegistryKeyContents contents;
    contents.path = path;
    contents.values = store.Values(id);
    std::vector<StoredSubkey> subkeys = store.Subkeys(id);
    for (const auto& subkey : subkeys) contents.subkeys.push_back(subkey.name);
    keys.push_back(std::move(contents));
    if (!recursive) return;
    for (const auto& subkey : subkeys)
        ReadKey(store, subkey.id, path.empty() ? subkey.name : path + "\\" + subkey.name, true,
                keys);
}

void Apply(RegistryStore& store, const RegistryChanges::Change& change, const Identity& identity) {
    using Kind = RegistryChanges::Kind;
    RegistryKeyRef root = ResolvePredefinedKey(store, change.root, identity);
    auto names = SplitRegistryPath(change.path);
    RegistryArea area = AreaBelow(root, names, identity);
    std::optional<std::int64_t> key = store.FindPath(root.id, names);
    if (change.kind == Kind::CreateKey || change.kind == Kind::SetValue) {
        if (!key || change.kind == Kind::SetValue) RequireChange(area, identity);
        bool created = false;
        if (!key) key = store.CreatePath(root.id, names, "", created);
        if (change.kind == Kind::SetValue)
            store.SetValue(*key, change.value.name, change.value.type, change.value.data.data(),
                           change.value.data.size());
        return;
    }
    RequireChange(area, identity);
    if (!key) {
        if (change.mustExist) throw RegistryFailure{ERROR_FILE_NOT_FOUND};
        return;
    }
    switch (change.kind) {
        case Kind::DeleteValue:
            if (!store.DeleteValue(*key, change.value.name) && change.mustExist)
                throw RegistryFailure{ERROR_FILE_NOT_FOUND};
            break;
        case Kind::DeleteAllValues:
            store.DeleteAllValues(*key);
            break;
        case Kind::DeleteTree:
            // The keys the predefined keys stand for stay.
            if (names.empty()) throw RegistryFailure{ERROR_ACCESS_DENIED};
            store.DeleteTree(*key);
            break;
        default:
            break;
    }
}

}  // namespace

LONG ReadRegistryTree(HKEY root, const std::string& path, bool recursive,
                      std::vector<RegistryKeyContents>& keys) {
    keys.clear();
    return RegistryResult([&] {
        Identity identity = Machine::Current().CurrentIdentity();
        RegistryStore store = OpenRegistryStore();
        // Holding the write lock keeps writers out while the tree is read, so it is one state.
        SqlTransaction snapshot(store.Db());
        RegistryKeyRef base = ResolvePredefinedKey(store, root, identity);
        // The path as stored: each name in the case it was first written.
        std::int64_t key = base.id;
        std::string stored;
        for (const auto& name : SplitRegistryPath(path)) {
            auto child = store.FindSubkey(key, name);
            if (!child) throw RegistryFailure{ERROR_FILE_NOT_FOUND};
            key = *child;
            if (!stored.empty()) stored += '\\';
            stored += store.KeyName(key);
        }
        ReadKey(store, key, stored, recursive, keys);
        snapshot.Commit();
    });
}

void RegistryChanges::CreateKey(HKEY root, const std::string& path) {
    changes_.push_back({Kind::CreateKey, root, path, {}, false});
}

void RegistryChanges::SetValue(HKEY root, const std::string& path, RegistryValue value) {
    changes_.push_back({Kind::SetValue, root, path, std::move(value), false});
}

void RegistryChanges::DeleteValue(HKEY root, const std::string& path, const std::string& name,
                                  bool mustExist) {
    changes_.push_back({Kind::DeleteValue, root, path, {name, REG_NONE, {}}, mustExist});
}

void RegistryChanges::DeleteAllValues(HKEY root, const std::string& path) {
    changes_.push_back({Kind::DeleteAllValues, root, path, {}, true});
}

void RegistryChanges::DeleteTree(HKEY root, const std::string& path, bool mustExist) {
    changes_.push_back({Kind::DeleteTree, root, path, {}, mustExist});
}

LONG ApplyRegistryChanges(const RegistryChanges& changes, const Identity& identity,
                          std::size_t* failedChange) {
    std::size_t index = 0;
    LONG result = RegistryResult([&] {
        ChangeRegistry([&](RegistryStore& store) {
            for (index = 0; index < changes.List().size(); ++index)
                Apply(store, changes.List()[index], identity);
        });
    });
    if (failedChange) *failedChange = index;
    return result;
}

LONG LookThroughRegistryChanges(const RegistryChanges& changes, const Identity& identity,
                                const std::function<void(RegistryStore&)>& look) {
    return RegistryResult([&] {
        RegistryStore store = OpenRegistryStore();
        // Never committed: the destructor rolls the changes back.
        SqlTransaction view(store.Db());
        for (const auto& change : changes.List()) Apply(store, change, identity);
        look(store);
    });
}

}  // namespace nrv
