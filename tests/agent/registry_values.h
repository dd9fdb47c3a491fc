// Looking at and setting registry values directly in agent tests, to see what the agent stored
// without going through the code under test.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"
#include "platform/machine/registry_tree.h"

namespace nrvtest {

struct StoredValue {
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const StoredValue&) const = default;
};

// The value `name` of HKEY_LOCAL_MACHINE\`keyPath`; nothing when the key or value is missing.
std::optional<StoredValue> ReadMachineValue(const std::string& keyPath, const std::string& name);
// Creates the key when needed; fails the test when the write fails.
void WriteMachineValue(const std::string& keyPath, const std::string& name, DWORD type,
                       const std::vector<BYTE>& data);
void WriteMachineDword(const std::string& keyPath, const std::string& name, DWORD value);
void DeleteMachineValue(const std::string& keyPath, const std::string& name);
bool MachineKeyExists(const std::string& keyPath);
// Value names and subkey names of a key, in the registry's order; empty when it is missing.
std::vector<std::string> MachineValueNames(const std::string& keyPath);
std::vector<std::string> MachineSubkeyNames(const std::string& keyPath);

StoredValue DwordValue(DWORD value);

// Makes the changes as an administrator would, whoever the machine's user is; fails the test
// when they do not apply. Names and data are given as the ANSI functions take them.
void ChangeAsAdministrator(const std::function<void(nrv::RegistryChanges&)>& describe);

}  // namespace nrvtest
