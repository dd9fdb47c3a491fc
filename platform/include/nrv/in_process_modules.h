// In-process modules: a test registers exports under a DLL name, which LoadLibrary then finds
// before every file (platform/include/modules.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

struct ModuleExport {
    std::string name;
    FARPROC proc;

    template <class Fn>
    ModuleExport(std::string exportName, Fn* fn)
        : name(std::move(exportName)), proc(reinterpret_cast<FARPROC>(fn)) {}
};

// Registers (or replaces) the in-process module DLLNAME ("NRVHCI.DLL"). Modules already loaded
// under the name keep their exports until they are freed.
void RegisterInProcessModule(const std::string& dllName, std::vector<ModuleExport> exports);
// Returns false when no such module was registered.
bool UnregisterInProcessModule(const std::string& dllName);

}  // namespace nrv
