#include "tests/agent/registry_values.h"

#include <gtest/gtest.h>

#include "platform/include/registry.h"
#include "tests/support/ansi_registry_changes.h"

namespace nrvtest {

namespace {

HKEY OpenMachineKey(const std::string& keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The names a registry enumeration gives for the machine key, in its order.
template <class EnumerateAt>
std::vector<std::string> EnumeratedNames(const std::string& keyPath, EnumerateAt enumerateAt) {
    std::vector<std::string> names;
    HKEY key = OpenMachineKey(keyPath);
    if (key == nullptr) return names;
    char name[256];
    DWORD length = sizeof(name);
    for (DWORD i = 0; enumerateAt(key, i, name, &length) == ERROR_SUCCESS;
         ++i, length = sizeof(name))
        names.emplace_back(name, length);
    RegCloseKey(key);
    return names;
}

}  // namespace

std::optional<StoredValue> ReadMachineValue(const std::string& keyPath, const std::string& name) {
    HKEY key = OpenMachineKey(keyPath);
    if (key == nullptr) return std::nullopt;
    StoredValue value;
    DWORD size = 0;
    std::optional<StoredValue> result;
    if (RegQueryValueEx(key, name.c_str(), nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.data.resize(size);
        if (RegQueryValueEx(key, name.c_str(), nullptr, &value.type, value.data.data(), &size) ==
            ERROR_SUCCESS)
            result = value;
    }
    RegCloseKey(key);
    return result;
}

void WriteMachineValue(const std::string& keyPath, const std::string& name, DWORD type,
                       const std::vector<BYTE>& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(
        RegSetValueEx(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

void WriteMachineDword(const std::string& keyPath, const std::string& name, DWORD value) {
    WriteMachineValue(keyPath, name, REG_DWORD, DwordValue(value).data);
}

void DeleteMachineValue(const std::string& keyPath, const std::string& name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, name.c_str()), ERROR_SUCCESS);
    RegCloseKey(key);
}

bool MachineKeyExists(const std::string& keyPath) {
    HKEY key = OpenMachineKey(keyPath);
    if (key == nullptr) return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::string> MachineValueNames(const std::string& keyPath) {
    return EnumeratedNames(keyPath, [](HKEY key, DWORD i, LPSTR name, LPDWORD length) {
        return RegEnumValue(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::string> MachineSubkeyNames(const std::string& keyPath) {
    return EnumeratedNames(keyPath, [](HKEY key, DWORD i, LPSTR name, LPDWORD length) {
        return RegEnumKeyEx(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

StoredValue DwordValue(DWORD value) {
    return {REG_DWORD,
            {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
             static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)}};
}

void ChangeAsAdministrator(const std::function<void(nrv::RegistryChanges&)>& describe) {
    nrv::RegistryChanges described;
    describe(described);
    const nrv::Identity administrator{"Administrator", true, false};
    EXPECT_EQ(nrv::ApplyRegistryChanges(InStoredForm(described), administrator), ERROR_SUCCESS);
}

}  // namespace nrvtest
