// Costs of the file and module calls the agent repeats: an open-read-close with its machine-wide
// share record, a load-free cycle of a machine DLL (done for every SNMP alert), a version read.
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/modules.h"
#include "platform/include/version_info.h"
#include "tests/support/test_machine.h"

namespace {

nrvtest::TestMachine& Machine() {
    static nrvtest::TestMachine machine;
    return machine;
}

void BM_OpenReadClose(benchmark::State& state) {
    std::ofstream(Machine().Root() / "drive_c" / "WINNT" / "data.txt") << "some bytes";
    char buffer[16];
    for (auto _ : state) {
        HANDLE h = CreateFile("C:\\winnt\\DATA.TXT", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        DWORD n = 0;
        ReadFile(h, buffer, sizeof buffer, &n, nullptr);
        CloseHandle(h);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_OpenReadClose);

void BM_LoadFreeLibrary(benchmark::State& state) {
    Machine();
    for (auto _ : state) {
        HMODULE h = LoadLibrary("TESTVER.DLL");
        benchmark::DoNotOptimize(GetProcAddress(h, "TestVerAnswer"));
        FreeLibrary(h);
    }
}
BENCHMARK(BM_LoadFreeLibrary);

void BM_FileVersionInfo(benchmark::State& state) {
    Machine();
    for (auto _ : state) {
        DWORD size = GetFileVersionInfoSize("C:\\WINNT\\System32\\TESTVER.DLL", nullptr);
        std::vector<BYTE> block(size);
        GetFileVersionInfo("C:\\WINNT\\System32\\TESTVER.DLL", 0, size, block.data());
        LPVOID value = nullptr;
        UINT length = 0;
        benchmark::DoNotOptimize(VerQueryValue(
            block.data(), "\\StringFileInfo\\041604E4\\FileVersion", &value, &length));
    }
}
BENCHMARK(BM_FileVersionInfo);

}  // namespace

BENCHMARK_MAIN();
