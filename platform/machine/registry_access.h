// Who may change which part of the registry, and which stored key each predefined key stands
// for. On Windows NT HKEY_LOCAL_MACHINE and HKEY_USERS belong to the machine: only
// administrators and LocalSystem change them, except the user's own hive HKEY_USERS\<user>,
// which its user changes. Windows 95 and 98 have no registry security: every user changes all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/include/registry.h"
#include "platform/machine/machine.h"
#include "platform/machine/registry_store.h"

namespace nrv {

enum class RegistryArea { Machine, UserHive };

// A stored key and the part of the registry it lies in.
struct RegistryKeyRef {
    std::int64_t id = 0;
    RegistryArea area = RegistryArea::Machine;
};

// The name under HKEY_USERS of the hive HKEY_CURRENT_USER stands for.
std::string UserHiveName(const Identity& identity);

bool IsPredefinedKey(HKEY key);
// The stored key a predefined key stands for; throws RegistryFailure(ERROR_FILE_NOT_FOUND) when
// the key it maps to is missing, ERROR_INVALID_HANDLE for any other handle.
RegistryKeyRef ResolvePredefinedKey(RegistryStore& store, HKEY key, const Identity& identity);

// The area of the key at `names` below `base`.
RegistryArea AreaBelow(const RegistryKeyRef& base, const std::vector<std::string>& names,
                       const Identity& identity);

// True when `access` asks for any right that changes the key.
bool AsksToChange(REGSAM access);

// Throws RegistryFailure(ERROR_ACCESS_DENIED) unless the identity may change the area (always
// may on Windows 95 and 98).
void RequireChange(RegistryArea area, const Identity& identity);

}  // namespace nrv
