// The system modules built into the platform layer ("KERNEL32.DLL", "IMM32.DLL", ...). LoadLibrary
// finds them by name before any file; the units of the layer register their exports here.
#pragma once

#include <string>
#include <vector>

#include "platform/include/wintypes.h"
#include "platform/machine/machine.h"

namespace nrv {

// Whether the system of a platform kind has an export (null: every kind has it).
using PlatformFilter = bool (*)(PlatformKind kind);

// Declares a built-in module. One `loadedAtStart` is in every process from its start and is never
// unloaded, as the system's own DLLs are; any other is there only once someone loads it.
struct BuiltinModuleRegistrar {
    BuiltinModuleRegistrar(const char* dllName, bool loadedAtStart);
};

// Adds an export to a built-in module (declared here or by its BuiltinModuleRegistrar).
struct BuiltinExportRegistrar {
    BuiltinExportRegistrar(const char* dllName, const char* exportName, FARPROC proc,
                           PlatformFilter available = nullptr);
    template <class Fn>
    BuiltinExportRegistrar(const char* dllName, const char* exportName, Fn* proc,
                           PlatformFilter available = nullptr)
        : BuiltinExportRegistrar(dllName, exportName, reinterpret_cast<FARPROC>(proc), available) {}
};

// For the module loader.
struct BuiltinExport {
    std::string name;
    FARPROC proc;
    PlatformFilter available;
};
struct BuiltinModule {
    std::string name;  // as declared: "KERNEL32.DLL"
    bool loadedAtStart = false;
    std::vector<BuiltinExport> exports;

    // The export NAME on this platform kind, or null.
    FARPROC Find(const char* exportName, PlatformKind kind) const;
};
// The module named DLLNAME (compared without regard to case), or null. Pointers stay valid.
const BuiltinModule* FindBuiltinModule(const std::string& dllName);
std::vector<const BuiltinModule*> BuiltinModules();

}  // namespace nrv
