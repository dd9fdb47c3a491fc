// The cost of one registry value read and one value write (a transaction each) on a machine.
#include <benchmark/benchmark.h>

#include "platform/include/registry.h"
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

}  // namespace

BENCHMARK_MAIN();
