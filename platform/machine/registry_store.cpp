#include "platform/machine/registry_store.h"

#include <algorithm>
#include <atomic>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/shared_record.h"

namespace nrv {
namespace {

// Key ids are never reused (AUTOINCREMENT), so a handle to a deleted key never reaches a new
// key of the same name. Names are kept as written; `fold` is what they are compared by.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  class TEXT NOT NULL DEFAULT '',
  written INTEGER NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE IF NOT EXISTS reg_values(
  key INTEGER NOT NULL,
  fold TEXT NOT NULL,
  seq INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, fold)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS reg_values_order ON reg_values(key, seq);
CREATE TABLE IF NOT EXISTS reg_generation(id INTEGER PRIMARY KEY CHECK(id = 1), n INTEGER NOT NULL);
INSERT OR IGNORE INTO reg_generation(id, n) VALUES(1, 0);
INSERT OR IGNORE INTO reg_keys(id, parent, name, fold, written) VALUES
  (1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE', 0),
  (2, 0, 'HKEY_USERS', 'HKEY_USERS', 0);
)sql";

constexpr const char* kTreeIds =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
    "SELECT k.id FROM reg_keys k JOIN tree ON k.parent = tree.id) ";

RegistryValue ValueFrom(SqlStatement& row) {
    RegistryValue v;
    v.name = row.Text(0);
    v.type = static_cast<DWORD>(row.Int(1));
    v.data = row.Blob(2);
    return v;
}

StoredSubkey SubkeyFrom(SqlStatement& row) {
    return StoredSubkey{row.Int(0), row.Text(1), row.Text(2), row.Int(3)};
}

// The form of the database in PRAGMA user_version: 0 before names and string data were kept in
// Unicode (everything in Windows-1252), 1 since.
constexpr std::int64_t kUnicodeForm = 1;

std::int64_t FormOf(SqlDatabase& db) {
    auto q = db.Prepare("PRAGMA user_version");
    return q->Step() ? q->Int(0) : 0;
}

// Converts a registry of the Windows-1252 form, in one transaction, so that another process
// opening it at the same time finds it either old or new; nothing is dropped. The folded names
// of Windows-1252 letters are the same in both forms, so no two names come to one.
void ConvertToUnicode(SqlDatabase& db) {
    struct Key {
        std::int64_t id;
        std::string name, className;
    };
    struct Value {
        std::int64_t key;
        std::string fold, name;
        DWORD type;
        std::vector<BYTE> data;
    };
    std::vector<Key> keys;
    std::vector<Value> values;
    {
        auto q = db.Prepare("SELECT id, name, class FROM reg_keys");
        while (q->Step()) keys.push_back({q->Int(0), q->Text(1), q->Text(2)});
        auto v = db.Prepare("SELECT key, fold, name, type, data FROM reg_values");
        while (v->Step())
            values.push_back(
                {v->Int(0), v->Text(1), v->Text(2), static_cast<DWORD>(v->Int(3)), v->Blob(4)});
    }
    auto updateKey = db.Prepare("UPDATE reg_keys SET name = ?, fold = ?, class = ? WHERE id = ?");
    for (const auto& key : keys) {
        const std::string name = Cp1252ToUtf8(key.name);
        updateKey->Reset();
        updateKey->Bind(1, name).Bind(2, FoldRegistryName(name));
        updateKey->Bind(3, Cp1252ToUtf8(key.className)).Bind(4, key.id);
        updateKey->Step();
    }
    auto updateValue =
        db.Prepare("UPDATE reg_values SET fold = ?, name = ?, data = ? WHERE key = ? AND fold = ?");
    for (const auto& value : values) {
        const std::string name = Cp1252ToUtf8(value.name);
        const std::vector<BYTE> data =
            StoredFromAnsi(value.type, value.data.data(), value.data.size());
        updateValue->Reset();
        updateValue->Bind(1, FoldRegistryName(name)).Bind(2, name);
        updateValue->BindBlob(3, data.data(), data.size());
        updateValue->Bind(4, value.key).Bind(5, value.fold);
        updateValue->Step();
    }
}

void Upgrade(SqlDatabase& db) {
    if (FormOf(db) >= kUnicodeForm) return;
    SqlTransaction transaction(db);
    if (FormOf(db) < kUnicodeForm) {
        ConvertToUnicode(db);
        db.Exec("PRAGMA user_version = " + std::to_string(kUnicodeForm));
    }
    transaction.Commit();
}

}  // namespace

bool IsRegistryStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::vector<BYTE> StoredFromAnsi(DWORD type, const BYTE* data, std::size_t size) {
    if (!IsRegistryStringType(type)) return std::vector<BYTE>(data, data + size);
    return Utf16LeBytes(Cp1252ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
}

std::vector<BYTE> AnsiFromStored(DWORD type, const std::vector<BYTE>& stored) {
    if (!IsRegistryStringType(type)) return stored;
    std::string ansi = Utf16ToCp1252(Utf16LeUnits(stored));
    return std::vector<BYTE>(ansi.begin(), ansi.end());
}

std::vector<BYTE> RegistryTextData(const std::string& utf8) {
    return Utf16LeBytes(Utf8ToUtf16(utf8) + u'\0');
}

std::string RegistryDataText(const std::vector<BYTE>& stored) {
    std::u16string units = Utf16LeUnits(stored);
    return Utf16ToUtf8(units.substr(0, units.find(u'\0')));
}

std::string FoldRegistryName(const std::string& name) {
    // Most names are ASCII: folded in place, without a trip through UTF-16.
    std::string folded = name;
    for (char& c : folded) {
        if (static_cast<unsigned char>(c) >= 0x80) return Utf16ToUtf8(FoldCase(Utf8ToUtf16(name)));
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    return folded;
}

std::vector<std::string> SplitRegistryPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end == start) throw RegistryFailure{ERROR_BAD_PATHNAME};
        names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

namespace {

struct RegistryChanges {
    std::atomic<std::uint32_t> count;
};
SharedRecord<RegistryChanges> g_changes("registry-changed", [](void*) {});

}  // namespace

std::uint32_t RegistryChangeCount() {
    return g_changes.Of(Machine::Current()).count.load(std::memory_order_acquire);
}

void CountRegistryChange() {
    g_changes.Of(Machine::Current()).count.fetch_add(1, std::memory_order_acq_rel);
}

RegistryStore OpenRegistryStore() {
    // A registry that cannot be opened is reported as it is (error_mapping.h), never replaced.
    return RegistryStore(MachineDatabase("registry", kSchema, Upgrade));
}

bool RegistryStore::KeyExists(std::int64_t key) {
    auto q = db_.Prepare("SELECT 1 FROM reg_keys WHERE id = ?");
    q->Bind(1, key);
    return q->Step();
}

std::string RegistryStore::KeyName(std::int64_t key) {
    auto q = db_.Prepare("SELECT name FROM reg_keys WHERE id = ?");
    q->Bind(1, key);
    if (!q->Step()) throw RegistryFailure{ERROR_KEY_DELETED};
    return q->Text(0);
}

std::optional<std::int64_t> RegistryStore::FindSubkey(std::int64_t parent,
                                                      const std::string& name) {
    auto q = db_.Prepare("SELECT id FROM reg_keys WHERE parent = ? AND fold = ?");
    q->Bind(1, parent).Bind(2, FoldRegistryName(name));
    if (!q->Step()) return std::nullopt;
    return q->Int(0);
}

std::optional<std::int64_t> RegistryStore::FindPath(std::int64_t base,
                                                    const std::vector<std::string>& names) {
    std::int64_t key = base;
    for (const auto& name : names) {
        auto child = FindSubkey(key, name);
        if (!child) return std::nullopt;
        key = *child;
    }
    return key;
}

std::size_t RegistryStore::Depth(std::int64_t key) {
    auto q = db_.Prepare(
        "WITH RECURSIVE up(id, depth) AS (SELECT ?1, 0 UNION ALL "
        "SELECT k.parent, up.depth + 1 FROM reg_keys k JOIN up ON k.id = up.id "
        "WHERE k.parent != 0) SELECT MAX(depth) FROM up");
    q->Bind(1, key);
    q->Step();
    return static_cast<std::size_t>(q->Int(0));
}

std::int64_t RegistryStore::CreatePath(std::int64_t base, const std::vector<std::string>& names,
                                       const std::string& className, bool& created) {
    for (const auto& name : names)
        if (Utf16Length(name) > kMaxKeyNameLength) throw RegistryFailure{ERROR_INVALID_PARAMETER};
    if (names.size() > kMaxKeysCreatedAtOnce || Depth(base) + names.size() > kMaxKeyDepth)
        throw RegistryFailure{ERROR_INVALID_PARAMETER};
    std::int64_t key = base;
    created = false;
    auto insert = db_.Prepare(
        "INSERT INTO reg_keys(parent, name, fold, class, written) VALUES(?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (auto child = FindSubkey(key, names[i])) {
            key = *child;
            created = false;
            continue;
        }
        std::int64_t now = MachineNowMicros();
        insert->Reset();
        insert->Bind(1, key).Bind(2, names[i]).Bind(3, FoldRegistryName(names[i]));
        insert->Bind(4, i + 1 == names.size() ? className : std::string()).Bind(5, now);
        insert->Step();
        Touch(key);
        key = db_.LastInsertId();
        created = true;
    }
    return key;
}

bool RegistryStore::HasSubkeys(std::int64_t key) {
    auto q = db_.Prepare("SELECT 1 FROM reg_keys WHERE parent = ? LIMIT 1");
    q->Bind(1, key);
    return q->Step();
}

// The roots, the hives (every key right below a root: HKEY_LOCAL_MACHINE\SOFTWARE, \SYSTEM,
// the users' hives) and HKEY_LOCAL_MACHINE\SOFTWARE\Classes, which HKEY_CLASSES_ROOT stands for,
// are the system's: Windows refuses to delete them to anyone.
std::int64_t RegistryStore::DeletableParent(std::int64_t key) {
    auto q = db_.Prepare(
        "SELECT k.parent, k.fold, p.parent, p.fold FROM reg_keys k LEFT JOIN reg_keys p ON "
        "p.id = k.parent WHERE k.id = ?");
    q->Bind(1, key);
    if (!q->Step()) throw RegistryFailure{ERROR_KEY_DELETED};
    const std::int64_t parent = q->Int(0);
    const bool hive = parent == 0 || parent == kMachineRootId || parent == kUsersRootId;
    const bool classes = q->Int(2) == kMachineRootId &&
                         q->Text(3) == FoldRegistryName("SOFTWARE") &&
                         q->Text(1) == FoldRegistryName("Classes");
    if (hive || classes) throw RegistryFailure{ERROR_ACCESS_DENIED};
    return parent;
}

void RegistryStore::DeleteKey(std::int64_t key) {
    std::int64_t parentId = DeletableParent(key);
    DeleteAllValues(key);
    auto q = db_.Prepare("DELETE FROM reg_keys WHERE id = ?");
    q->Bind(1, key);
    q->Step();
    Touch(parentId);
}

void RegistryStore::DeleteTree(std::int64_t key) {
    std::int64_t parentId = DeletableParent(key);
    auto values = db_.Prepare(std::string(kTreeIds) + "DELETE FROM reg_values WHERE key IN tree");
    values->Bind(1, key);
    values->Step();
    auto keys = db_.Prepare(std::string(kTreeIds) + "DELETE FROM reg_keys WHERE id IN tree");
    keys->Bind(1, key);
    keys->Step();
    Touch(parentId);
}

std::optional<RegistryValue> RegistryStore::GetValue(std::int64_t key, const std::string& name) {
    auto q = db_.Prepare("SELECT name, type, data FROM reg_values WHERE key = ? AND fold = ?");
    q->Bind(1, key).Bind(2, FoldRegistryName(name));
    if (!q->Step()) return std::nullopt;
    return ValueFrom(*q);
}

void RegistryStore::SetValue(std::int64_t key, const std::string& name, DWORD type,
                             const BYTE* data, std::size_t size) {
    if (size > kMaxValueSize || Utf16Length(name) > kMaxValueNameLength)
        throw RegistryFailure{ERROR_INVALID_PARAMETER};
    auto q = db_.Prepare(
        "INSERT INTO reg_values(key, fold, seq, name, type, data) VALUES(?1, ?2, "
        "(SELECT COALESCE(MAX(seq), 0) + 1 FROM reg_values WHERE key = ?1), ?3, ?4, ?5) "
        "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    q->Bind(1, key).Bind(2, FoldRegistryName(name)).Bind(3, name).Bind(4, std::int64_t{type});
    q->BindBlob(5, data, size);
    q->Step();
    Touch(key);
}

bool RegistryStore::DeleteValue(std::int64_t key, const std::string& name) {
    auto q = db_.Prepare("DELETE FROM reg_values WHERE key = ? AND fold = ?");
    q->Bind(1, key).Bind(2, FoldRegistryName(name));
    q->Step();
    if (db_.Changes() == 0) return false;
    Touch(key);
    return true;
}

void RegistryStore::DeleteAllValues(std::int64_t key) {
    auto q = db_.Prepare("DELETE FROM reg_values WHERE key = ?");
    q->Bind(1, key);
    q->Step();
    Touch(key);
}

std::int64_t RegistryStore::Generation() {
    auto q = db_.Prepare("SELECT n FROM reg_generation WHERE id = 1");
    return q->Step() ? q->Int(0) : -1;
}

// The statement that steps to the item at `index` of `select` (whose last column is the order
// `order`, text or a number): from the cursor when it stands on the item before (or on it) and
// the registry has not changed since, one step of the index; otherwise counted from the start.
SqlStatementLease RegistryStore::StepToItem(const std::string& select, const char* order,
                                            std::int64_t key, DWORD index, std::int64_t generation,
                                            const EnumCursor& cursor) {
    const bool fromCursor = cursor.generation >= 0 && cursor.key == key &&
                            cursor.generation == generation &&
                            (index == cursor.index || index == cursor.index + 1);
    std::string sql = select;
    if (fromCursor)
        sql += std::string(" AND ") + order + (index == cursor.index ? " >= ?2" : " > ?2");
    sql += std::string(" ORDER BY ") + order + " LIMIT 1";
    if (!fromCursor) sql += " OFFSET ?2";
    auto q = db_.Prepare(sql);
    q->Bind(1, key);
    if (!fromCursor)
        q->Bind(2, std::int64_t{index});
    else if (cursor.isText)
        q->Bind(2, cursor.text);
    else
        q->Bind(2, cursor.number);
    return q;
}

std::optional<StoredSubkey> RegistryStore::SubkeyAt(std::int64_t key, DWORD index,
                                                    EnumCursor& cursor) {
    const std::int64_t generation = Generation();
    auto q = StepToItem("SELECT id, name, class, written, fold FROM reg_keys WHERE parent = ?1",
                        "fold", key, index, generation, cursor);
    cursor = {};
    if (!q->Step()) return std::nullopt;
    cursor = {key, generation, index, true, q->Text(4), 0};
    return SubkeyFrom(*q);
}

std::optional<RegistryValue> RegistryStore::ValueAt(std::int64_t key, DWORD index,
                                                    EnumCursor& cursor) {
    const std::int64_t generation = Generation();
    auto q = StepToItem("SELECT name, type, data, seq FROM reg_values WHERE key = ?1", "seq", key,
                        index, generation, cursor);
    cursor = {};
    if (!q->Step()) return std::nullopt;
    cursor = {key, generation, index, false, {}, q->Int(3)};
    return ValueFrom(*q);
}

std::vector<StoredSubkey> RegistryStore::Subkeys(std::int64_t key) {
    auto q =
        db_.Prepare("SELECT id, name, class, written FROM reg_keys WHERE parent = ? ORDER BY fold");
    q->Bind(1, key);
    std::vector<StoredSubkey> out;
    while (q->Step()) out.push_back(SubkeyFrom(*q));
    return out;
}

std::vector<RegistryValue> RegistryStore::Values(std::int64_t key) {
    auto q = db_.Prepare("SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY seq");
    q->Bind(1, key);
    std::vector<RegistryValue> out;
    while (q->Step()) out.push_back(ValueFrom(*q));
    return out;
}

StoredKeyInfo RegistryStore::Info(std::int64_t key) {
    StoredKeyInfo info;
    auto self = db_.Prepare("SELECT class, written FROM reg_keys WHERE id = ?");
    self->Bind(1, key);
    if (!self->Step()) throw RegistryFailure{ERROR_KEY_DELETED};
    info.className = self->Text(0);
    info.written = self->Int(1);
    // Lengths in UTF-16 units, which SQLite does not count: the names are measured here.
    auto longest = [](DWORD& longestSoFar, const std::string& text) {
        longestSoFar = std::max(longestSoFar, static_cast<DWORD>(Utf16Length(text)));
    };
    auto subkeys = db_.Prepare("SELECT name, class FROM reg_keys WHERE parent = ?");
    subkeys->Bind(1, key);
    while (subkeys->Step()) {
        ++info.subkeys;
        longest(info.longestSubkeyName, subkeys->Text(0));
        longest(info.longestSubkeyClass, subkeys->Text(1));
    }
    auto values = db_.Prepare("SELECT name, LENGTH(data) FROM reg_values WHERE key = ?");
    values->Bind(1, key);
    while (values->Step()) {
        ++info.values;
        longest(info.longestValueName, values->Text(0));
        info.longestValueData = std::max(info.longestValueData, static_cast<DWORD>(values->Int(1)));
    }
    return info;
}

void RegistryStore::Touch(std::int64_t key) {
    auto q = db_.Prepare("UPDATE reg_keys SET written = ? WHERE id = ?");
    q->Bind(1, MachineNowMicros()).Bind(2, key);
    q->Step();
    // Every change moves the generation, which tells enumerations their cursors are stale.
    db_.Prepare("UPDATE reg_generation SET n = n + 1 WHERE id = 1")->Step();
}

}  // namespace nrv
