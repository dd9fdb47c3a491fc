// A program's resources: dialog templates, icons and bitmaps, carried in the program file as a
// machine DLL carries its version resource. The program defines one exported, zero-terminated
// JSON text named `nrv_resources` (docs/resources.md gives its form):
//
//   NRV_RESOURCES(R"({"dialogs": {"100": {...}}, "icons": {"128": {...}}})");
//
// The text is registered when the program starts, so its own calls find it, and `nrvmachine
// resources` reads it from the file without running the program.
#pragma once

namespace nrv {
// Registers a program's resource text (the NRV_RESOURCES macro does it at start).
bool RegisterProgramResources(const char* json);
}  // namespace nrv

#define NRV_RESOURCES(json)                                                                    \
    extern "C" __attribute__((visibility("default"), used)) const char nrv_resources[] = json; \
    static const bool nrv_resources_registered = ::nrv::RegisterProgramResources(nrv_resources)

// The symbol `nrvmachine resources` reads.
#define NRV_RESOURCES_SYMBOL "nrv_resources"
