// Init step of Windows NT machines: the English names of the performance objects and counters
// (Perflib\009 "Counters": decimal index, then name, in pairs), as a fresh installation has them,
// for the objects the machine's performance data holds and a few of their neighbours.
#include <string>

#include "platform/machine/machine_setup.h"
#include "platform/machine/registry_tree.h"

namespace nrv {
namespace {

constexpr const char* kPerflibKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib";

const char* const kCounterNames[] = {
    "1",      "1847",      "2",       "System",    "4",
    "Memory", "230",       "Process", "232",       "% Processor Time",
    "238",    "Processor", "784",     "ID Process"};

void SeedCounterNames(const MachineSetupOptions&) {
    if (!IsNtKind(Machine::Current().Settings().platform)) return;
    std::string list;
    for (const char* s : kCounterNames) list += std::string(s) + '\0';
    list += '\0';
    RegistryChanges changes;
    changes.SetValue(
        HKEY_LOCAL_MACHINE, std::string(kPerflibKey) + "\\009",
        {"Counters", REG_MULTI_SZ,
         StoredFromAnsi(REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()), list.size())});
    Identity system{"SYSTEM", true, true};
    if (ApplyRegistryChanges(changes, system) != ERROR_SUCCESS)
        throw MachineError("cannot enter the performance counter names");
}

const InitStepRegistrar kCounterNamesStep(11, "performance counter names", SeedCounterNames);

}  // namespace
}  // namespace nrv
