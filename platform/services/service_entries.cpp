#include "platform/services/service_entries.h"
#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"

#include <cstring>

#include "platform/include/winsvc.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "platform/machine/registry_tree.h"

namespace nrv {
namespace {

// Services are named in Windows-1252; the registry's names are UTF-8.
std::string KeyOf(const std::string& name) {
    return std::string(kServicesKey) + "\\" + Cp1252ToUtf8(name);
}

RegistryValue Dword(const char* name, DWORD v) {
    RegistryValue value{name, REG_DWORD, std::vector<BYTE>(4)};
    std::memcpy(value.data.data(), &v, 4);
    return value;
}

RegistryValue Text(const char* name, DWORD type, const std::string& text) {
    return {name, type, RegistryTextData(Cp1252ToUtf8(text))};
}

const RegistryValue* Find(const RegistryKeyContents& key, const char* name) {
    for (const auto& v : key.values)
        if (NamesEqualNoCase(v.name, name)) return &v;
    return nullptr;
}

std::optional<DWORD> DwordOf(const RegistryKeyContents& key, const char* name) {
    const RegistryValue* v = Find(key, name);
    if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
    DWORD out;
    std::memcpy(&out, v->data.data(), 4);
    return out;
}

std::string TextOf(const RegistryKeyContents& key, const char* name) {
    const RegistryValue* v = Find(key, name);
    if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return {};
    return Utf8ToCp1252(RegistryDataText(v->data));
}

// A key is a service when it carries a Win32 type and a program.
std::optional<ServiceEntry> EntryOf(const RegistryKeyContents& key, const std::string& name) {
    auto type = DwordOf(key, "Type");
    if (!type || (*type & SERVICE_WIN32) == 0) return std::nullopt;
    ServiceEntry e;
    e.name = name;
    e.type = *type;
    e.start = DwordOf(key, "Start").value_or(SERVICE_DEMAND_START);
    e.errorControl = DwordOf(key, "ErrorControl").value_or(SERVICE_ERROR_NORMAL);
    e.imagePath = TextOf(key, "ImagePath");
    e.displayName = TextOf(key, "DisplayName");
    if (e.displayName.empty()) e.displayName = name;
    e.account = TextOf(key, "ObjectName");
    e.markedForDelete = DwordOf(key, "DeleteFlag").value_or(0) != 0;
    if (e.imagePath.empty()) return std::nullopt;
    return e;
}

Identity System() {
    return Identity{"SYSTEM", true, true};
}

}  // namespace

std::optional<ServiceEntry> ReadServiceEntry(const std::string& name) {
    std::vector<RegistryKeyContents> keys;
    if (ReadRegistryTree(HKEY_LOCAL_MACHINE, KeyOf(name), false, keys) != ERROR_SUCCESS ||
        keys.empty())
        return std::nullopt;
    // The name as the key is spelled: the last part of its path.
    const std::string& path = keys[0].path;
    return EntryOf(keys[0], Utf8ToCp1252(path.substr(path.find_last_of('\\') + 1)));
}

std::vector<ServiceEntry> ListServiceEntries() {
    std::vector<RegistryKeyContents> keys;
    std::vector<ServiceEntry> out;
    if (ReadRegistryTree(HKEY_LOCAL_MACHINE, kServicesKey, false, keys) != ERROR_SUCCESS ||
        keys.empty())
        return out;
    for (const auto& sub : keys[0].subkeys)
        if (auto e = ReadServiceEntry(Utf8ToCp1252(sub))) out.push_back(std::move(*e));
    return out;
}

DWORD WriteNewServiceEntry(const ServiceEntry& e) {
    if (ReadServiceEntry(e.name)) return ERROR_SERVICE_EXISTS;
    std::string key = KeyOf(e.name);
    RegistryChanges changes;
    changes.SetValue(HKEY_LOCAL_MACHINE, key, Dword("Type", e.type));
    changes.SetValue(HKEY_LOCAL_MACHINE, key, Dword("Start", e.start));
    changes.SetValue(HKEY_LOCAL_MACHINE, key, Dword("ErrorControl", e.errorControl));
    changes.SetValue(HKEY_LOCAL_MACHINE, key, Text("ImagePath", REG_EXPAND_SZ, e.imagePath));
    changes.SetValue(HKEY_LOCAL_MACHINE, key, Text("DisplayName", REG_SZ, e.displayName));
    changes.SetValue(HKEY_LOCAL_MACHINE, key, Text("ObjectName", REG_SZ, e.account));
    return static_cast<DWORD>(ApplyRegistryChanges(changes, System()));
}

DWORD MarkServiceForDelete(const std::string& name) {
    RegistryChanges changes;
    changes.SetValue(HKEY_LOCAL_MACHINE, KeyOf(name), Dword("DeleteFlag", 1));
    return static_cast<DWORD>(ApplyRegistryChanges(changes, System()));
}

DWORD RemoveServiceEntry(const std::string& name) {
    RegistryChanges changes;
    changes.DeleteTree(HKEY_LOCAL_MACHINE, KeyOf(name), false);
    return static_cast<DWORD>(ApplyRegistryChanges(changes, System()));
}

}  // namespace nrv
