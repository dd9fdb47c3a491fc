// The registry as a tree, for the tools that show, export, import and seed it: a key read whole
// with everything below it, and lists of changes applied as one transaction. The rules are those
// of the registry functions: the same names, orders, error codes and access rules.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/include/registry.h"
#include "platform/machine/machine.h"
#include "platform/machine/registry_store.h"

namespace nrv {

struct RegistryKeyContents {
    std::string path;                   // below the root, each name as stored; "" for the root
    std::vector<RegistryValue> values;  // in the order first written
    std::vector<std::string> subkeys;   // names, alphabetical without regard to case
};

// Reads the key at `path` below the predefined key `root` and, when `recursive`, every key below
// it, each key before its subkeys, all from one consistent state of the registry. Returns
// ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND, ERROR_BAD_PATHNAME, ERROR_REGISTRY_CORRUPT, ...
LONG ReadRegistryTree(HKEY root, const std::string& path, bool recursive,
                      std::vector<RegistryKeyContents>& keys);

// Changes that ApplyRegistryChanges makes together or not at all. Paths are below a predefined
// key, with backslashes.
class RegistryChanges {
public:
    enum class Kind { CreateKey, SetValue, DeleteValue, DeleteAllValues, DeleteTree };
    struct Change {
        Kind kind;
        HKEY root;
        std::string path;
        RegistryValue value;     // SetValue: the value; DeleteValue: its name
        bool mustExist = false;  // DeleteValue, DeleteTree: fail when it is not there
    };

    // Creates the key and whatever is missing above it.
    void CreateKey(HKEY root, const std::string& path);
    // Writes a value, creating the key when it is missing.
    void SetValue(HKEY root, const std::string& path, RegistryValue value);
    void DeleteValue(HKEY root, const std::string& path, const std::string& name, bool mustExist);
    // Deletes every value of the key, which must exist.
    void DeleteAllValues(HKEY root, const std::string& path);
    // Deletes the key with all its subkeys.
    void DeleteTree(HKEY root, const std::string& path, bool mustExist);

    // Adds a change made elsewhere.
    void Add(const Change& change) { changes_.push_back(change); }

    const std::vector<Change>& List() const { return changes_; }

private:
    std::vector<Change> changes_;
};

// Applies every change with the rights of `identity`, in one transaction: on failure nothing is
// changed, the code is returned and `*failedChange` (when given) is the index of the change
// that failed.
LONG ApplyRegistryChanges(const RegistryChanges& changes, const Identity& identity,
                          std::size_t* failedChange = nullptr);

// Applies the changes as ApplyRegistryChanges does, lets `look` read the store as they leave
// it, then undoes them: the registry as a transaction made of those changes sees it before it
// commits. The code is the first failure's, of a change or of `look` (a RegistryFailure).
LONG LookThroughRegistryChanges(const RegistryChanges& changes, const Identity& identity,
                                const std::function<void(RegistryStore&)>& look);

}  // namespace nrv
