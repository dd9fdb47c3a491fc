#include "tools/nrvmachine/reg_key_path.h"

#include <strings.h>

namespace nrvtool {
namespace {

struct RootName {
    HKEY root;
    const char* full;
    const char* shortName;
};

const RootName kRoots[] = {
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
};

}  // namespace

bool ParseRegKeyPath(const std::string& text, RegKeyPath& path) {
    std::size_t slash = text.find('\\');
    std::string root = text.substr(0, slash);
    for (const auto& r : kRoots) {
        if (strcasecmp(root.c_str(), r.full) != 0 && strcasecmp(root.c_str(), r.shortName) != 0)
            continue;
        path.root = r.root;
        path.subkey = slash == std::string::npos ? "" : text.substr(slash + 1);
        if (!path.subkey.empty() && path.subkey.back() == '\\') path.subkey.pop_back();
        return true;
    }
    return false;
}

std::string FullKeyName(HKEY root, const std::string& subkey) {
    std::string name;
    for (const auto& r : kRoots)
        if (r.root == root) name = r.full;
    return subkey.empty() ? name : name + "\\" + subkey;
}

}  // namespace nrvtool
