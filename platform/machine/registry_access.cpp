#include "platform/machine/registry_access.h"

#include "platform/base/codepage.h"

namespace nrv {
namespace {

// Rights that change a key: set value, create subkey, create link, and the standard rights
// DELETE, WRITE_DAC and WRITE_OWNER.
constexpr REGSAM kChangingRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000u | 0x00040000u | 0x00080000u;

}  // namespace

std::string UserHiveName(const Identity& identity) {
    return identity.localSystem ? ".DEFAULT" : Cp1252ToUtf8(identity.user);
}

bool IsPredefinedKey(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE ||
           key == HKEY_USERS;
}

RegistryKeyRef ResolvePredefinedKey(RegistryStore& store, HKEY key, const Identity& identity) {
    if (key == HKEY_LOCAL_MACHINE) return {kMachineRootId, RegistryArea::Machine};
    if (key == HKEY_USERS) return {kUsersRootId, RegistryArea::Machine};
    std::optional<std::int64_t> id;
    RegistryArea area = RegistryArea::Machine;
    if (key == HKEY_CURRENT_USER) {
        id = store.FindSubkey(kUsersRootId, UserHiveName(identity));
        area = RegistryArea::UserHive;
    } else if (key == HKEY_CLASSES_ROOT) {
        id = store.FindPath(kMachineRootId, {"SOFTWARE", "Classes"});
    } else {
        throw RegistryFailure{ERROR_INVALID_HANDLE};
    }
    if (!id) throw RegistryFailure{ERROR_FILE_NOT_FOUND};
    return {*id, area};
}

RegistryArea AreaBelow(const RegistryKeyRef& base, const std::vector<std::string>& names,
                       const Identity& identity) {
    if (base.area == RegistryArea::UserHive) return RegistryArea::UserHive;
    if (base.id == kUsersRootId && !names.empty() &&
        FoldRegistryName(names[0]) == FoldRegistryName(UserHiveName(identity)))
        return RegistryArea::UserHive;
    return RegistryArea::Machine;
}

bool AsksToChange(REGSAM access) {
    return (access & kChangingRights) != 0;
}

void RequireChange(RegistryArea area, const Identity& identity) {
    // Windows 95 and 98 keep no security on the registry: every user changes all of it.
    if (!IsNtKind(Machine::Current().Settings().platform)) return;
    if (area == RegistryArea::Machine && !identity.MayWriteMachineKeys())
        throw RegistryFailure{ERROR_ACCESS_DENIED};
}

}  // namespace nrv
