// The cost of one registry value read and one value write (a transaction each) on a machine, and
// of enumerating every value and subkey of a large key.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/include/registry.h"
#include "platform/machine/machine.h"
#include "platform/machine/registry_tree.h"
#include "tests/support/test_machine.h"

namespace {

HKEY SettingsKey() {
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\NRVALERT", 0, nullptr,
                   REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

void BM_RegQueryValueEx(benchmark::State& state) {
    nrvtest::TestMachine machine;
    HKEY key = SettingsKey();
    DWORD value = 120;
    RegSetValueEx(key, "DrivePollFreq", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                  sizeof value);
    for (auto _ : state) {
        DWORD read = 0, size = sizeof read, type = 0;
        LONG r = RegQueryValueEx(key, "DrivePollFreq", nullptr, &type,
                                 reinterpret_cast<BYTE*>(&read), &size);
        if (r != ERROR_SUCCESS) state.SkipWithError("query failed");
        benchmark::DoNotOptimize(read);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_RegQueryValueEx);

void BM_RegSetValueEx(benchmark::State& state) {
    nrvtest::TestMachine machine;
    HKEY key = SettingsKey();
    DWORD value = 0;
    for (auto _ : state) {
        ++value;
        LONG r = RegSetValueEx(key, "DrivePollFreq", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                               sizeof value);
        if (r != ERROR_SUCCESS) state.SkipWithError("write failed");
    }
    RegCloseKey(key);
}
BENCHMARK(BM_RegSetValueEx);

// RegEnumValue and RegEnumKeyEx over a key of N values and N subkeys, index after index, as
// SNMP.EXE reads its trap destinations: each step goes on from where the last one stood.
void BM_EnumerateLargeKey(benchmark::State& state) {
    nrvtest::TestMachine machine;
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Large", 0, nullptr, REG_OPTION_NON_VOLATILE,
                   KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const int n = static_cast<int>(state.range(0));
    nrv::RegistryChanges changes;  // made in one go: the fill is not what is measured
    for (int i = 0; i < n; ++i)
        changes.SetValue(HKEY_CURRENT_USER, "Software\\Large",
                         {"v" + std::to_string(i), REG_SZ, nrv::RegistryTextData("x")});
    if (nrv::ApplyRegistryChanges(changes, nrv::Machine::Current().CurrentIdentity()) !=
        ERROR_SUCCESS)
        state.SkipWithError("cannot fill the key");
    for (int i = 0; i < n / 10; ++i) {
        HKEY sub = nullptr;
        RegCreateKeyEx(key, ("k" + std::to_string(i)).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &sub, nullptr);
        RegCloseKey(sub);
    }
    for (auto _ : state) {
        DWORD values = 0, subkeys = 0;
        for (;; ++values) {
            char name[32];
            DWORD size = sizeof name;
            if (RegEnumValue(key, values, name, &size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
        }
        for (;; ++subkeys) {
            char name[32];
            DWORD size = sizeof name;
            if (RegEnumKeyEx(key, subkeys, name, &size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
        }
        if (values != static_cast<DWORD>(n)) state.SkipWithError("values missing");
        state.counters["values"] = values;
        state.counters["subkeys"] = subkeys;
    }
    RegCloseKey(key);
}
BENCHMARK(BM_EnumerateLargeKey)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
