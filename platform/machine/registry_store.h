// The registry's tables in the machine database: keys by id under their parent, typed values by
// key, names compared without regard to case. Used by the registry functions and the tree API.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/error_mapping.h"
#include "platform/include/registry.h"
#include "platform/include/wintypes.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_db.h"

namespace nrv {

// A registry operation that fails with a Windows error code; the public functions return it.
struct RegistryFailure {
    explicit RegistryFailure(long error) : code(static_cast<LONG>(error)) {}
    LONG code;
};

// The ids of the two stored roots; every other key lies below one of them.
constexpr std::int64_t kMachineRootId = 1;  // HKEY_LOCAL_MACHINE
constexpr std::int64_t kUsersRootId = 2;    // HKEY_USERS

// The registry's limits, as Windows has them, and the size of a value, which Windows bounds only
// by memory: each fails with ERROR_INVALID_PARAMETER, on every way in (the functions, `reg add`,
// `.reg` import, the machine's set-up). Names count in UTF-16 units, data in the bytes stored.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr std::size_t kMaxKeyDepth = 512;           // keys below a root (HKEY_LOCAL_MACHINE, ...)
constexpr std::size_t kMaxKeysCreatedAtOnce = 32;   // by one call
constexpr std::size_t kMaxValueSize = 1024 * 1024;  // bytes of data

// The store keeps what NT's registry keeps, in Unicode: names (and classes) in UTF-8, the data of
// the string types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) in UTF-16LE as written through the wide
// functions, every other type's data byte for byte. A database of the older form, all in
// Windows-1252, is converted when it is first opened.
bool IsRegistryStringType(DWORD type);

// The data an ANSI function writes, in the store's form: a string type's bytes converted from
// Windows-1252 one by one.
std::vector<BYTE> StoredFromAnsi(DWORD type, const BYTE* data, std::size_t size);
// Stored data as the ANSI functions give it: a string type's UTF-16 units converted one by one to
// Windows-1252, '?' for a character it lacks (an odd last byte is dropped).
std::vector<BYTE> AnsiFromStored(DWORD type, const std::vector<BYTE>& stored);
// A text (UTF-8) as a string value's data: UTF-16LE with its terminating zero.
std::vector<BYTE> RegistryTextData(const std::string& utf8);
// A string value's text up to its first zero, in UTF-8.
std::string RegistryDataText(const std::vector<BYTE>& stored);

// The form under which names are compared and sorted: upper case over UTF-16 (case_fold.h), in
// UTF-8, so that byte order is the order of the upper-case characters.
std::string FoldRegistryName(const std::string& name);

// Splits "A\B\C" into its names. An empty path has none; one trailing backslash is allowed.
// Throws RegistryFailure(ERROR_BAD_PATHNAME) for a leading backslash or an empty name.
std::vector<std::string> SplitRegistryPath(const std::string& path);

// A value as stored: its name as written (UTF-8), its type and its bytes (string types in
// UTF-16LE).
struct RegistryValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct StoredSubkey {
    std::int64_t id = 0;
    std::string name;
    std::string className;
    std::int64_t written = 0;  // machine time, microseconds
};

// Where an enumeration of a key stands: the item it gave last (by its place in the order) and the
// registry's generation then; a cursor of another generation is not used.
struct EnumCursor {
    std::int64_t key = 0;
    std::int64_t generation = -1;
    DWORD index = 0;
    bool isText = false;
    std::string text;         // a subkey's folded name
    std::int64_t number = 0;  // a value's place in the order of writing
};

struct StoredKeyInfo {
    std::string className;
    // Name and class lengths in UTF-16 units, data in bytes as stored.
    DWORD subkeys = 0, longestSubkeyName = 0, longestSubkeyClass = 0;
    DWORD values = 0, longestValueName = 0, longestValueData = 0;
    std::int64_t written = 0;
};

// Statements on this thread's connection; a change runs them inside ChangeRegistry. They throw
// SqlError, which RegistryResult turns into the Windows code.
class RegistryStore {
public:
    explicit RegistryStore(SqlDatabase& db) : db_(db) {}
    SqlDatabase& Db() { return db_; }

    bool KeyExists(std::int64_t key);
    std::string KeyName(std::int64_t key);
    std::optional<std::int64_t> FindSubkey(std::int64_t parent, const std::string& name);
    std::optional<std::int64_t> FindPath(std::int64_t base, const std::vector<std::string>& names);
    // Creates what is missing of the path; `created` tells whether the last key is new. The
    // path's names, its length and the depth it reaches are held to the limits above.
    std::int64_t CreatePath(std::int64_t base, const std::vector<std::string>& names,
                            const std::string& className, bool& created);
    bool HasSubkeys(std::int64_t key);
    // Deletes a key that has no subkeys, with its values. The roots and the hives below
    // HKEY_USERS stay: deleting them fails with ERROR_ACCESS_DENIED.
    void DeleteKey(std::int64_t key);
    // Deletes a key with everything below it, under the same rule.
    void DeleteTree(std::int64_t key);

    std::optional<RegistryValue> GetValue(std::int64_t key, const std::string& name);
    // Writes a value; a new name goes after the key's other values, a known one keeps its place.
    // The name's length and the data's size are held to the limits above.
    void SetValue(std::int64_t key, const std::string& name, DWORD type, const BYTE* data,
                  std::size_t size);
    bool DeleteValue(std::int64_t key, const std::string& name);
    void DeleteAllValues(std::int64_t key);

    // Subkeys in alphabetical order without regard to case; values in the order first written.
    // The subkey or value at `index` of the key's order; `cursor` is where the last call on the
    // same open key left off, so enumerating index after index costs one step each.
    std::optional<StoredSubkey> SubkeyAt(std::int64_t key, DWORD index, EnumCursor& cursor);
    std::optional<RegistryValue> ValueAt(std::int64_t key, DWORD index, EnumCursor& cursor);
    // Moves with every change of the registry.
    std::int64_t Generation();
    std::vector<StoredSubkey> Subkeys(std::int64_t key);
    std::vector<RegistryValue> Values(std::int64_t key);
    StoredKeyInfo Info(std::int64_t key);

private:
    SqlStatementLease StepToItem(const std::string& select, const char* order, std::int64_t key,
                                 DWORD index, std::int64_t generation, const EnumCursor& cursor);
    // The parent of a key that may be deleted; throws ERROR_ACCESS_DENIED for a key the system
    // keeps (a root, a hive, the classes).
    std::int64_t DeletableParent(std::int64_t key);
    // How many keys lie between the key and its root, the key counted and the root not.
    std::size_t Depth(std::int64_t key);
    void Touch(std::int64_t key);
    SqlDatabase& db_;
};

// This thread's registry store; throws MachineError when the database cannot be opened.
RegistryStore OpenRegistryStore();

// How many changes the machine's registry has seen: it moves after every transaction that changed
// something, in any process, so a reader may keep what it read while it stays.
std::uint32_t RegistryChangeCount();
// Moves the count on; ChangeRegistry calls it.
void CountRegistryChange();

// Runs `work(store)` as one transaction: committed when it returns, rolled back when it throws.
template <class Work>
auto ChangeRegistry(Work&& work) {
    RegistryStore store = OpenRegistryStore();
    const std::int64_t changesBefore = store.Db().TotalChanges();
    SqlTransaction transaction(store.Db());
    auto commit = [&] {
        transaction.Commit();
        if (store.Db().TotalChanges() != changesBefore) CountRegistryChange();
    };
    if constexpr (std::is_void_v<decltype(work(store))>) {
        work(store);
        commit();
    } else {
        auto result = work(store);
        commit();
        return result;
    }
}

// Runs a registry operation and returns its code: ERROR_SUCCESS, or the failure's.
template <class Operation>
LONG RegistryResult(Operation&& operation) {
    try {
        operation();
        return ERROR_SUCCESS;
    } catch (const RegistryFailure& failure) {
        return failure.code;
    } catch (...) {
        return static_cast<LONG>(CodeOfCurrentFailure(ApiFamily::Registry));
    }
}

}  // namespace nrv
