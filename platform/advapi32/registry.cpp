#include "platform/include/registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/advapi32/performance_data.h"
#include "platform/advapi32/registry_transaction.h"
#include "platform/base/codepage.h"
#include "platform/base/handle_table.h"
#include "platform/include/handles.h"
#include "platform/machine/registry_access.h"
#include "platform/machine/registry_store.h"
#include "platform/machine/registry_tree.h"

namespace nrv {
namespace {

// An open key: the stored key, the part of the registry it lies in and the rights asked for.
class RegistryKeyObject : public KernelObject {
public:
    RegistryKeyObject(RegistryKeyRef ref, REGSAM access) : ref(ref), access(access) {}
    const RegistryKeyRef ref;
    const REGSAM access;
};

// A key opened in a transaction: named by its path below a predefined key, since it may exist
// only in the transaction.
class TransactedKeyObject : public KernelObject {
public:
    TransactedKeyObject(std::shared_ptr<RegistryTransaction> transaction, HKEY root,
                        std::string path, REGSAM access)
        : transaction(std::move(transaction)), root(root), path(std::move(path)), access(access) {}
    const std::shared_ptr<RegistryTransaction> transaction;
    const HKEY root;
    const std::string path;
    const REGSAM access;
};

// A key the caller passes in: an open key or a predefined one, which has every right (what the
// identity may do is checked on its own).
struct HeldKey {
    RegistryKeyRef ref;
    REGSAM access;
    bool predefined;
    bool inTransaction = false;
};

// Where each open key's enumerations stand (its subkeys and its values apart), so that asking
// for index after index costs one step each instead of a count from the start. A cursor names
// its stored key and the registry's generation, so a handle value used again, or any change,
// only makes the next call count from the start.
class EnumCursors {
public:
    enum class Kind { Subkeys, Values };

    EnumCursor Take(HKEY key, Kind kind) {
        std::lock_guard lock(lock_);
        auto it = cursors_.find({key, kind});
        return it == cursors_.end() ? EnumCursor{} : it->second;
    }
    void Keep(HKEY key, Kind kind, EnumCursor cursor) {
        std::lock_guard lock(lock_);
        if (cursors_.size() >= kMaxCursors) cursors_.clear();
        cursors_[{key, kind}] = std::move(cursor);
    }

private:
    static constexpr std::size_t kMaxCursors = 1024;
    std::mutex lock_;
    std::map<std::pair<HKEY, Kind>, EnumCursor> cursors_;
};
EnumCursors& Cursors() {
    static auto* cursors = new EnumCursors;  // used by any thread until the process ends
    return *cursors;
}

Identity CallerIdentity() {
    return Machine::Current().CurrentIdentity();
}

// The identity matters only for the predefined keys it maps, so an open key does without it.
HeldKey Held(RegistryStore& store, HKEY key) {
    if (IsPredefinedKey(key))
        return {ResolvePredefinedKey(store, key, CallerIdentity()), KEY_ALL_ACCESS, true};
    auto object = LookupHandleAs<RegistryKeyObject>(key);
    if (!object) throw RegistryFailure{ERROR_INVALID_HANDLE};
    return {object->ref, object->access, false};
}

// A key of a transaction as the transaction sees it: ERROR_KEY_DELETED when it is gone there.
HeldKey HeldIn(RegistryStore& store, const TransactedKeyObject& key, const Identity& identity) {
    RegistryKeyRef root = ResolvePredefinedKey(store, key.root, identity);
    auto names = SplitRegistryPath(key.path);
    std::optional<std::int64_t> id = store.FindPath(root.id, names);
    if (!id) throw RegistryFailure{ERROR_KEY_DELETED};
    return {{*id, AreaBelow(root, names, identity)}, key.access, false, true};
}

void RequireRights(const HeldKey& key, REGSAM rights) {
    if ((key.access & rights) != rights) throw RegistryFailure{ERROR_ACCESS_DENIED};
}

// A key held with the rights an operation needs.
HeldKey HeldWith(RegistryStore& store, HKEY hKey, REGSAM rights) {
    HeldKey key = Held(store, hKey);
    RequireRights(key, rights);
    return key;
}

void RequireAlive(RegistryStore& store, const HeldKey& key) {
    if (!key.predefined && !store.KeyExists(key.ref.id)) throw RegistryFailure{ERROR_KEY_DELETED};
}

// The key NAMES below BASE, read from one snapshot: ERROR_KEY_DELETED when BASE is gone.
std::optional<std::int64_t> FindBelow(RegistryStore& store, const HeldKey& base,
                                      const std::vector<std::string>& names) {
    SqlReadTransaction snapshot(store.Db());
    RequireAlive(store, base);
    return store.FindPath(base.ref.id, names);
}

// Fails with `code` for something missing in the key, or with ERROR_KEY_DELETED when the key
// itself is gone (its values and subkeys went with it).
[[noreturn]] void FailMissing(RegistryStore& store, const HeldKey& key, long code) {
    RequireAlive(store, key);
    throw RegistryFailure{code};
}

// Runs `change(store, key)` in one transaction on the values of a key held with KEY_SET_VALUE.
template <class Change>
void ChangeValues(HKEY hKey, Change&& change) {
    Identity identity = CallerIdentity();
    RegistryStore store = OpenRegistryStore();
    HeldKey key = HeldWith(store, hKey, KEY_SET_VALUE);
    RequireChange(key.ref.area, identity);
    ChangeRegistry([&](RegistryStore& changing) {
        RequireAlive(changing, key);
        change(changing, key.ref.id);
    });
}

void Require(LONG result) {
    if (result != ERROR_SUCCESS) throw RegistryFailure{result};
}

// Runs `read(store, key)` on a key held with `rights`: the registry as it is, or for a key of a
// transaction, the registry as that transaction sees it.
template <class Read>
void ReadKey(HKEY hKey, REGSAM rights, Read&& read) {
    if (auto transacted = LookupHandleAs<TransactedKeyObject>(hKey)) {
        if ((transacted->access & rights) != rights) throw RegistryFailure{ERROR_ACCESS_DENIED};
        Identity identity = CallerIdentity();
        Require(transacted->transaction->Look(
            identity, transacted->root, transacted->path, [&](RegistryStore& store) {
                HeldKey key = HeldIn(store, *transacted, identity);
                read(store, key);
            }));
        return;
    }
    RegistryStore store = OpenRegistryStore();
    HeldKey key = HeldWith(store, hKey, rights);
    SqlReadTransaction snapshot(store.Db());
    read(store, key);
}

// A change of a key of a transaction, made part of the transaction: true when HKEY is one.
template <class Describe>
bool ChangeInTransaction(HKEY hKey, REGSAM rights, Describe&& describe) {
    auto transacted = LookupHandleAs<TransactedKeyObject>(hKey);
    if (!transacted) return false;
    if ((transacted->access & rights) != rights) throw RegistryFailure{ERROR_ACCESS_DENIED};
    RegistryChanges changes;
    describe(*transacted, changes);
    Require(transacted->transaction->Add(changes, CallerIdentity()));
    return true;
}

std::string JoinPath(const std::string& base, const std::vector<std::string>& names) {
    std::string path = base;
    for (const auto& name : names) path += (path.empty() ? "" : "\\") + name;
    return path;
}

HKEY NewHandle(RegistryKeyRef ref, REGSAM access) {
    return reinterpret_cast<HKEY>(RegisterHandle(std::make_shared<RegistryKeyObject>(ref, access)));
}

// The two forms the functions come in: ANSI, whose names and string data are converted through
// the code page (Windows-1252) as Windows converts them, and wide, whose UTF-16 passes as it is.
// The store holds names in UTF-8 and string data in UTF-16LE (registry_store.h).
struct AnsiForm {
    using Char = char;
    using Text = std::string;
    static constexpr std::size_t kUnit = 1;  // bytes of a character and of a terminating zero
    static std::string Name(const char* name) { return name ? Cp1252ToUtf8(name) : ""; }
    static Text Out(const std::string& utf8) { return Utf16ToCp1252(Utf8ToUtf16(utf8)); }
    static std::vector<BYTE> DataIn(DWORD type, const BYTE* data, DWORD size) {
        return StoredFromAnsi(type, data, size);
    }
    static std::vector<BYTE> DataOut(DWORD type, std::vector<BYTE> stored) {
        return IsRegistryStringType(type) ? AnsiFromStored(type, stored) : stored;
    }
};

struct WideForm {
    using Char = WCHAR;
    using Text = std::u16string;
    static constexpr std::size_t kUnit = 2;
    static std::string Name(const WCHAR* name) { return name ? Utf16ToUtf8(name) : ""; }
    static Text Out(const std::string& utf8) { return Utf8ToUtf16(utf8); }
    static std::vector<BYTE> DataIn(DWORD, const BYTE* data, DWORD size) {
        return std::vector<BYTE>(data, data + size);
    }
    static std::vector<BYTE> DataOut(DWORD, std::vector<BYTE> stored) { return stored; }
};

// Throws ERROR_MORE_DATA unless `text` and its terminating zero fit `capacity` characters.
template <class Text>
void RequireRoom(const Text& text, DWORD capacity) {
    if (text.size() + 1 > capacity) throw RegistryFailure{ERROR_MORE_DATA};
}

// Copies `text` with its terminating zero; `*length` becomes its length without the zero.
template <class Text, class Char>
void CopyText(const Text& text, Char* buffer, LPDWORD length) {
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Char));
    *length = static_cast<DWORD>(text.size());
}

// Stores a value's type and data as the query functions do, in the caller's form: the size is
// always returned, the data only when the buffer holds it all (ERROR_MORE_DATA otherwise). A
// string written without its terminating zero gets one past the data where the buffer has room,
// as Windows adds it; the size stays the data's.
template <class Form>
void ReturnData(RegistryValue value, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (type) *type = value.type;
    const std::vector<BYTE> bytes = Form::DataOut(value.type, std::move(value.data));
    const std::size_t needed = bytes.size();
    const bool fits = !data || *size >= needed;
    if (data && fits && needed) {
        std::memcpy(data, bytes.data(), needed);
        const std::size_t unit = Form::kUnit;
        const bool unterminated =
            needed % unit == 0 && needed >= unit &&
            std::any_of(data + needed - unit, data + needed, [](BYTE b) { return b != 0; });
        if (IsRegistryStringType(value.type) && unterminated && needed + unit <= *size)
            std::memset(data + needed, 0, unit);
    }
    if (size) *size = static_cast<DWORD>(needed);
    if (!fits) throw RegistryFailure{ERROR_MORE_DATA};
}

FILETIME FileTimeFrom(std::int64_t unixMicros) {
    constexpr std::uint64_t kFrom1601 = 116444736000000000ULL;  // 100 ns units to 1970
    std::uint64_t t = static_cast<std::uint64_t>(unixMicros) * 10 + kFrom1601;
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

// The functions, once for both forms; the exported A and W calls are these.

template <class Form>
LONG CreateKey(HKEY hKey, const typename Form::Char* lpSubKey, const typename Form::Char* lpClass,
               DWORD dwOptions, REGSAM samDesired, PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (dwOptions != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
    return RegistryResult([&] {
        Identity identity = CallerIdentity();
        RegistryStore store = OpenRegistryStore();
        HeldKey base = Held(store, hKey);
        auto names = SplitRegistryPath(Form::Name(lpSubKey));
        RegistryArea area = AreaBelow(base.ref, names, identity);
        std::optional<std::int64_t> id = FindBelow(store, base, names);
        bool created = false;
        if (AsksToChange(samDesired)) RequireChange(area, identity);
        if (!id) {
            // Opening an existing key needs only the rights asked for; making one needs the
            // right to create under the parent and to change that part of the registry.
            RequireRights(base, KEY_CREATE_SUB_KEY);
            RequireChange(area, identity);
            id = ChangeRegistry([&](RegistryStore& change) {
                RequireAlive(change, base);
                return change.CreatePath(base.ref.id, names, Form::Name(lpClass), created);
            });
        }
        *phkResult = NewHandle({*id, area}, samDesired);
        if (lpdwDisposition)
            *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    });
}

template <class Form>
LONG OpenKey(HKEY hKey, const typename Form::Char* lpSubKey, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return RegistryResult([&] {
        Identity identity = CallerIdentity();
        RegistryStore store = OpenRegistryStore();
        HeldKey base = Held(store, hKey);
        auto names = SplitRegistryPath(Form::Name(lpSubKey));
        std::optional<std::int64_t> id = FindBelow(store, base, names);
        if (!id) throw RegistryFailure{ERROR_FILE_NOT_FOUND};
        RegistryArea area = AreaBelow(base.ref, names, identity);
        if (AsksToChange(samDesired)) RequireChange(area, identity);
        *phkResult = NewHandle({*id, area}, samDesired);
    });
}

template <class Form>
LONG QueryValue(HKEY hKey, const typename Form::Char* lpValueName, LPDWORD lpReserved,
                LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    return RegistryResult([&] {
        ReadKey(hKey, KEY_QUERY_VALUE, [&](RegistryStore& store, const HeldKey& key) {
            auto value = store.GetValue(key.ref.id, Form::Name(lpValueName));
            if (!value) FailMissing(store, key, ERROR_FILE_NOT_FOUND);
            ReturnData<Form>(std::move(*value), lpType, lpData, lpcbData);
        });
    });
}

template <class Form>
LONG SetValue(HKEY hKey, const typename Form::Char* lpValueName, DWORD dwType, const BYTE* lpData,
              DWORD cbData) {
    if (!lpData && cbData) return ERROR_NOACCESS;
    // A size past the limit is refused before the data is read.
    if (cbData > kMaxValueSize) return ERROR_INVALID_PARAMETER;
    return RegistryResult([&] {
        const std::string name = Form::Name(lpValueName);
        std::vector<BYTE> data = Form::DataIn(dwType, lpData, cbData);
        auto inTransaction = [&](const TransactedKeyObject& key, RegistryChanges& changes) {
            changes.SetValue(key.root, key.path, {name, dwType, data});
        };
        if (ChangeInTransaction(hKey, KEY_SET_VALUE, inTransaction)) return;
        ChangeValues(hKey, [&](RegistryStore& store, std::int64_t key) {
            store.SetValue(key, name, dwType, data.data(), data.size());
        });
    });
}

template <class Form>
LONG DeleteValue(HKEY hKey, const typename Form::Char* lpValueName) {
    return RegistryResult([&] {
        const std::string name = Form::Name(lpValueName);
        auto inTransaction = [&](const TransactedKeyObject& key, RegistryChanges& changes) {
            changes.DeleteValue(key.root, key.path, name, true);
        };
        if (ChangeInTransaction(hKey, KEY_SET_VALUE, inTransaction)) return;
        ChangeValues(hKey, [&](RegistryStore& store, std::int64_t key) {
            if (!store.DeleteValue(key, name)) throw RegistryFailure{ERROR_FILE_NOT_FOUND};
        });
    });
}

template <class Form>
LONG DeleteKey(HKEY hKey, const typename Form::Char* lpSubKey) {
    return RegistryResult([&] {
        Identity identity = CallerIdentity();
        RegistryStore store = OpenRegistryStore();
        HeldKey base = Held(store, hKey);
        auto names = SplitRegistryPath(Form::Name(lpSubKey));
        // The keys the predefined keys stand for stay.
        if (names.empty() && base.predefined) throw RegistryFailure{ERROR_ACCESS_DENIED};
        RegistryArea area = AreaBelow(base.ref, names, identity);
        ChangeRegistry([&](RegistryStore& change) {
            RequireAlive(change, base);
            std::optional<std::int64_t> id = change.FindPath(base.ref.id, names);
            if (!id) throw RegistryFailure{ERROR_FILE_NOT_FOUND};
            RequireChange(area, identity);
            if (change.HasSubkeys(*id)) throw RegistryFailure{ERROR_ACCESS_DENIED};
            change.DeleteKey(*id);
        });
    });
}

template <class Form>
LONG EnumKey(HKEY hKey, DWORD dwIndex, typename Form::Char* lpName, LPDWORD lpcchName,
             LPDWORD lpReserved, typename Form::Char* lpClass, LPDWORD lpcchClass,
             PFILETIME lpftLastWriteTime) {
    if (lpReserved || !lpName || !lpcchName || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    return RegistryResult([&] {
        ReadKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](RegistryStore& store, const HeldKey& key) {
            EnumCursor cursor = Cursors().Take(hKey, EnumCursors::Kind::Subkeys);
            if (key.inTransaction) cursor = {};  // what a transaction sees is its own
            auto subkey = store.SubkeyAt(key.ref.id, dwIndex, cursor);
            if (!key.inTransaction) Cursors().Keep(hKey, EnumCursors::Kind::Subkeys, cursor);
            if (!subkey) FailMissing(store, key, ERROR_NO_MORE_ITEMS);
            const typename Form::Text name = Form::Out(subkey->name);
            const typename Form::Text className = Form::Out(subkey->className);
            RequireRoom(name, *lpcchName);
            if (lpClass) RequireRoom(className, *lpcchClass);
            CopyText(name, lpName, lpcchName);
            if (lpClass) CopyText(className, lpClass, lpcchClass);
            if (lpftLastWriteTime) *lpftLastWriteTime = FileTimeFrom(subkey->written);
        });
    });
}

template <class Form>
LONG EnumValue(HKEY hKey, DWORD dwIndex, typename Form::Char* lpValueName, LPDWORD lpcchValueName,
               LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || !lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return RegistryResult([&] {
        ReadKey(hKey, KEY_QUERY_VALUE, [&](RegistryStore& store, const HeldKey& key) {
            EnumCursor cursor = Cursors().Take(hKey, EnumCursors::Kind::Values);
            if (key.inTransaction) cursor = {};  // what a transaction sees is its own
            auto value = store.ValueAt(key.ref.id, dwIndex, cursor);
            if (!key.inTransaction) Cursors().Keep(hKey, EnumCursors::Kind::Values, cursor);
            if (!value) FailMissing(store, key, ERROR_NO_MORE_ITEMS);
            const typename Form::Text name = Form::Out(value->name);
            RequireRoom(name, *lpcchValueName);
            CopyText(name, lpValueName, lpcchValueName);
            ReturnData<Form>(std::move(*value), lpType, lpData, lpcbData);
        });
    });
}

// The longest names count in characters, UTF-16 units, which for the ANSI form are as many
// characters of the code page; the longest data in bytes as stored, enough for either form.
template <class Form>
LONG QueryInfoKey(HKEY hKey, typename Form::Char* lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                  LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                  LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                  LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    return RegistryResult([&] {
        StoredKeyInfo info;
        ReadKey(hKey, KEY_QUERY_VALUE,
                [&](RegistryStore& store, const HeldKey& key) { info = store.Info(key.ref.id); });
        const typename Form::Text className = Form::Out(info.className);
        if (lpClass) {
            if (className.size() + 1 > *lpcchClass) {
                *lpcchClass = static_cast<DWORD>(className.size());
                throw RegistryFailure{ERROR_MORE_DATA};
            }
            CopyText(className, lpClass, lpcchClass);
        } else if (lpcchClass) {
            *lpcchClass = static_cast<DWORD>(className.size());
        }
        if (lpcSubKeys) *lpcSubKeys = info.subkeys;
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.longestSubkeyName;
        if (lpcbMaxClassLen) *lpcbMaxClassLen = info.longestSubkeyClass;
        if (lpcValues) *lpcValues = info.values;
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.longestValueName;
        if (lpcbMaxValueLen) *lpcbMaxValueLen = info.longestValueData;
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;  // keys carry no descriptors here
        if (lpftLastWriteTime) *lpftLastWriteTime = FileTimeFrom(info.written);
    });
}

// Where a key named below HKEY lies for a transaction: HKEY is a predefined key or a key of
// the same transaction.
std::pair<HKEY, std::string> TransactedPath(HKEY hKey, const std::string& subKey,
                                            const std::shared_ptr<RegistryTransaction>& of) {
    auto names = SplitRegistryPath(subKey);
    if (IsPredefinedKey(hKey)) return {hKey, JoinPath("", names)};
    auto base = LookupHandleAs<TransactedKeyObject>(hKey);
    if (!base || base->transaction != of) throw RegistryFailure{ERROR_INVALID_HANDLE};
    return {base->root, JoinPath(base->path, names)};
}

// Opens (CREATE: or creates) a key in a transaction; `created` tells whether it is new there.
HKEY OpenTransacted(HKEY hKey, const std::string& subKey, REGSAM samDesired, HANDLE hTransaction,
                    bool create, bool& created) {
    auto transaction = LookupHandleAs<RegistryTransaction>(hTransaction);
    if (!transaction) throw RegistryFailure{ERROR_INVALID_HANDLE};
    const auto place = TransactedPath(hKey, subKey, transaction);
    const HKEY root = place.first;
    const std::string& path = place.second;
    if (!IsPredefinedKey(hKey) && create) {
        auto base = LookupHandleAs<TransactedKeyObject>(hKey);
        if (!(base->access & KEY_CREATE_SUB_KEY)) throw RegistryFailure{ERROR_ACCESS_DENIED};
    }
    Identity identity = CallerIdentity();
    bool exists = false;
    Require(transaction->Look(identity, root, path, [&](RegistryStore& store) {
        RegistryKeyRef base = ResolvePredefinedKey(store, root, identity);
        auto names = SplitRegistryPath(path);
        exists = store.FindPath(base.id, names).has_value();
        if (!exists && !create) throw RegistryFailure{ERROR_FILE_NOT_FOUND};
        if (AsksToChange(samDesired)) RequireChange(AreaBelow(base, names, identity), identity);
    }));
    if (!exists) {
        RegistryChanges changes;
        changes.CreateKey(root, path);
        Require(transaction->Add(changes, identity));
    }
    created = !exists;
    return reinterpret_cast<HKEY>(
        RegisterHandle(std::make_shared<TransactedKeyObject>(transaction, root, path, samDesired)));
}

template <class Form>
LONG CreateKeyTransacted(HKEY hKey, const typename Form::Char* lpSubKey, DWORD dwOptions,
                         REGSAM samDesired, PHKEY phkResult, LPDWORD lpdwDisposition,
                         HANDLE hTransaction) {
    if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (dwOptions != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
    return RegistryResult([&] {
        bool created = false;
        *phkResult =
            OpenTransacted(hKey, Form::Name(lpSubKey), samDesired, hTransaction, true, created);
        if (lpdwDisposition)
            *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    });
}

template <class Form>
LONG OpenKeyTransacted(HKEY hKey, const typename Form::Char* lpSubKey, REGSAM samDesired,
                       PHKEY phkResult, HANDLE hTransaction) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return RegistryResult([&] {
        bool created = false;
        *phkResult =
            OpenTransacted(hKey, Form::Name(lpSubKey), samDesired, hTransaction, false, created);
    });
}

constexpr REGSAM kDeleteTreeRights = 0x00010000u | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

template <class Form>
LONG DeleteTree(HKEY hKey, const typename Form::Char* lpSubKey) {
    return RegistryResult([&] {
        const std::string subKey = Form::Name(lpSubKey);
        const bool whole = !subKey.empty();
        auto names = SplitRegistryPath(subKey);
        auto inTransaction = [&](const TransactedKeyObject& key, RegistryChanges& changes) {
            if (whole) {
                changes.DeleteTree(key.root, JoinPath(key.path, names), true);
                return;
            }
            // Without a subkey: everything below the key goes, the key itself stays.
            std::vector<StoredSubkey> subkeys;
            Identity identity = CallerIdentity();
            Require(key.transaction->Look(identity, key.root, key.path, [&](RegistryStore& store) {
                subkeys = store.Subkeys(HeldIn(store, key, identity).ref.id);
            }));
            changes.DeleteAllValues(key.root, key.path);
            for (const auto& subkey : subkeys)
                changes.DeleteTree(key.root, JoinPath(key.path, {subkey.name}), true);
        };
        if (ChangeInTransaction(hKey, kDeleteTreeRights, inTransaction)) return;
        Identity identity = CallerIdentity();
        RegistryStore store = OpenRegistryStore();
        HeldKey base = HeldWith(store, hKey, kDeleteTreeRights);
        RegistryArea area = AreaBelow(base.ref, names, identity);
        ChangeRegistry([&](RegistryStore& change) {
            RequireAlive(change, base);
            std::optional<std::int64_t> id = change.FindPath(base.ref.id, names);
            if (!id) throw RegistryFailure{ERROR_FILE_NOT_FOUND};
            RequireChange(area, identity);
            // The keys the predefined keys stand for stay, and keep what lies below them.
            if (base.predefined && names.empty()) throw RegistryFailure{ERROR_ACCESS_DENIED};
            if (whole) {
                change.DeleteTree(*id);
                return;
            }
            change.DeleteAllValues(*id);
            for (const auto& subkey : change.Subkeys(*id)) change.DeleteTree(subkey.id);
        });
    });
}

}  // namespace
}  // namespace nrv

using namespace nrv;

LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                    LPDWORD lpdwDisposition) {
    return CreateKey<AnsiForm>(hKey, lpSubKey, lpClass, dwOptions, samDesired, phkResult,
                               lpdwDisposition);
}

LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
    return CreateKey<WideForm>(hKey, lpSubKey, lpClass, dwOptions, samDesired, phkResult,
                               lpdwDisposition);
}

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return OpenKey<AnsiForm>(hKey, lpSubKey, samDesired, phkResult);
}

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return OpenKey<WideForm>(hKey, lpSubKey, samDesired, phkResult);
}

LONG RegCloseKey(HKEY hKey) {
    if (IsPredefinedKey(hKey) || hKey == HKEY_PERFORMANCE_DATA) return ERROR_SUCCESS;
    const bool key =
        LookupHandleAs<RegistryKeyObject>(hKey) || LookupHandleAs<TransactedKeyObject>(hKey);
    if (!key || !CloseHandle(hKey)) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                     LPBYTE lpData, LPDWORD lpcbData) {
    if (hKey == HKEY_PERFORMANCE_DATA && !lpReserved && (!lpData || lpcbData))
        return QueryPerformanceData(lpValueName, lpType, lpData, lpcbData);
    return QueryValue<AnsiForm>(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

// The performance data's value names are digits or "Global": the same in either form.
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
    if (hKey == HKEY_PERFORMANCE_DATA && !lpReserved && (!lpData || lpcbData)) {
        const std::string name = Utf16ToCp1252(lpValueName ? lpValueName : u"");
        return QueryPerformanceData(lpValueName ? name.c_str() : nullptr, lpType, lpData, lpcbData);
    }
    return QueryValue<WideForm>(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                   DWORD cbData) {
    return SetValue<AnsiForm>(hKey, lpValueName, dwType, lpData, cbData);
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    return SetValue<WideForm>(hKey, lpValueName, dwType, lpData, cbData);
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
    return DeleteValue<AnsiForm>(hKey, lpValueName);
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return DeleteValue<WideForm>(hKey, lpValueName);
}

LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) {
    return DeleteKey<AnsiForm>(hKey, lpSubKey);
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    return DeleteKey<WideForm>(hKey, lpSubKey);
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                  LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    return EnumKey<AnsiForm>(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass,
                             lpftLastWriteTime);
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                   LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    return EnumKey<WideForm>(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass,
                             lpftLastWriteTime);
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                  LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    return EnumValue<AnsiForm>(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType,
                               lpData, lpcbData);
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    return EnumValue<WideForm>(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType,
                               lpData, lpcbData);
}

LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                     LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                     LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                     LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    return QueryInfoKey<AnsiForm>(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys,
                                  lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen,
                                  lpcbMaxValueLen, lpcbSecurityDescriptor, lpftLastWriteTime);
}

LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                      LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    return QueryInfoKey<WideForm>(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys,
                                  lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen,
                                  lpcbMaxValueLen, lpcbSecurityDescriptor, lpftLastWriteTime);
}

LONG RegCreateKeyTransacted(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD dwOptions,
                            REGSAM samDesired, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                            LPDWORD lpdwDisposition, HANDLE hTransaction, void*) {
    return CreateKeyTransacted<AnsiForm>(hKey, lpSubKey, dwOptions, samDesired, phkResult,
                                         lpdwDisposition, hTransaction);
}

LONG RegCreateKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD dwOptions,
                             REGSAM samDesired, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                             LPDWORD lpdwDisposition, HANDLE hTransaction, void*) {
    return CreateKeyTransacted<WideForm>(hKey, lpSubKey, dwOptions, samDesired, phkResult,
                                         lpdwDisposition, hTransaction);
}

LONG RegOpenKeyTransacted(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult,
                          HANDLE hTransaction, void*) {
    return OpenKeyTransacted<AnsiForm>(hKey, lpSubKey, samDesired, phkResult, hTransaction);
}

LONG RegOpenKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult,
                           HANDLE hTransaction, void*) {
    return OpenKeyTransacted<WideForm>(hKey, lpSubKey, samDesired, phkResult, hTransaction);
}

LONG RegDeleteTree(HKEY hKey, LPCSTR lpSubKey) {
    return DeleteTree<AnsiForm>(hKey, lpSubKey);
}

LONG RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    return DeleteTree<WideForm>(hKey, lpSubKey);
}
