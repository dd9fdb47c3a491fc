#include "platform/kernel32/builtin_modules.h"

#include <cstring>
#include <map>

#include "platform/base/case_fold.h"
#include "platform/machine/paths.h"

namespace nrv {
namespace {

// Filled by the registrars during static initialisation, read-only afterwards.
std::map<std::string, BuiltinModule>& Registry() {
    static std::map<std::string, BuiltinModule> modules;
    return modules;
}

BuiltinModule& Declare(const char* dllName) {
    BuiltinModule& module = Registry()[FoldCase(dllName)];
    if (module.name.empty()) module.name = dllName;
    return module;
}

}  // namespace

BuiltinModuleRegistrar::BuiltinModuleRegistrar(const char* dllName, bool loadedAtStart) {
    Declare(dllName).loadedAtStart = loadedAtStart;
}

BuiltinExportRegistrar::BuiltinExportRegistrar(const char* dllName, const char* exportName,
                                               FARPROC proc, PlatformFilter available) {
    Declare(dllName).exports.push_back({exportName, proc, available});
}

FARPROC BuiltinModule::Find(const char* exportName, PlatformKind kind) const {
    for (const auto& e : exports)
        if (e.name == exportName && (!e.available || e.available(kind))) return e.proc;
    return nullptr;
}

const BuiltinModule* FindBuiltinModule(const std::string& dllName) {
    auto it = Registry().find(FoldCase(dllName));
    return it == Registry().end() ? nullptr : &it->second;
}

std::vector<const BuiltinModule*> BuiltinModules() {
    std::vector<const BuiltinModule*> all;
    for (const auto& [key, module] : Registry()) all.push_back(&module);
    return all;
}

}  // namespace nrv
