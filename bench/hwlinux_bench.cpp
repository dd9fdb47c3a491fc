// Cost of the hardware interface library for Linux machines on the fixture trees: one request
// of each kind the pollers make (each reads its files afresh; drives come from the kept smartctl
// reports), and the SCSI address walk of the server.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "platform/include/wintypes.h"
#include "tests/support/linux_fixture.h"
#include "tests/support/test_machine.h"

namespace {

using RequestProc = DWORD(WINAPI*)(DWORD, DWORD, DWORD, DWORD, LPVOID, LPVOID);

RequestProc Request() {
    static RequestProc proc = [] {
        std::string path = std::string(NRV_PAYLOAD_DIR) + "/linux/NRVHCI.DLL";
        void* lib = dlopen(path.c_str(), RTLD_NOW);
        if (!lib) throw std::runtime_error(dlerror());
        return reinterpret_cast<RequestProc>(dlsym(lib, "NHCIRequest"));
    }();
    return proc;
}

// One machine per fixture for the whole run, selected before each benchmark.
const nrvtest::TestMachine& Machine(const std::string& fixture) {
    static auto* laptop = new nrvtest::TestMachine(
        {"--hardware", "linux:" + nrvtest::LinuxFixturePath("laptop").string()});
    static auto* server = new nrvtest::TestMachine(
        {"--hardware", "linux:" + nrvtest::LinuxFixturePath("server").string()});
    static auto* desktop = new nrvtest::TestMachine(
        {"--hardware", "linux:" + nrvtest::LinuxFixturePath("desktop").string()});
    const nrvtest::TestMachine* m = fixture == "laptop"   ? laptop
                                    : fixture == "server" ? server
                                                          : desktop;
    m->Select();
    return *m;
}

struct Kind {
    const char* fixture;
    DWORD cls, function, size;
    std::uint32_t input;
};

// One request of a poller: temperature, a battery, a CPU, an ECC item, an IDE drive record.
const Kind kKinds[] = {
    {"desktop", 0x13, 0x00, 4, 0}, {"laptop", 0x23, 0x8F, 1, 1},    {"server", 0x00, 0x8B, 1, 1},
    {"server", 0x06, 0x04, 1, 1},  {"desktop", 0x05, 0x00, 118, 1},
};

void BM_OneRequest(benchmark::State& state) {
    const Kind& k = kKinds[state.range(0)];
    Machine(k.fixture);
    std::uint8_t in[4] = {static_cast<std::uint8_t>(k.input), 0, 0, 0};
    std::uint8_t out[480];
    Request()(0, k.cls, k.function, k.size, in, out);  // the smartctl reports are read once
    for (auto _ : state) benchmark::DoNotOptimize(Request()(0, k.cls, k.function, k.size, in, out));
    state.SetLabel(std::string(k.fixture) + " " + std::to_string(k.cls) + "/" +
                   std::to_string(k.function));
}
BENCHMARK(BM_OneRequest)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The SCSI probe's walk of the server: the bus count, then 16 targets x 8 LUNs of its bus.
void BM_ServerScsiWalk(benchmark::State& state) {
    Machine("server");
    std::uint8_t out[81];
    for (auto _ : state) {
        std::uint8_t controller = 0;
        std::uint8_t buses = 0;
        Request()(0, 0x15, 0x72, 1, &controller, &buses);
        for (std::uint8_t b = 0; b < buses; ++b)
            for (std::uint8_t t = 0; t < 16; ++t)
                for (std::uint8_t l = 0; l < 8; ++l) {
                    std::uint8_t address[4] = {0, b, t, l};
                    Request()(0, 0x1E, 0x6F, 4, address, out);
                }
    }
}
BENCHMARK(BM_ServerScsiWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
