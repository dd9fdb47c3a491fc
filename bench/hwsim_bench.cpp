// Cost of the hardware interface library: one request, a reload after the description changed,
// and the SCSI address walk the SCSI probe and poller make (controllers x buses x 16 x 8).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "peers/hwsim/model/description_check.h"
#include "platform/include/wintypes.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

using RequestProc = DWORD(WINAPI*)(DWORD, DWORD, DWORD, DWORD, LPVOID, LPVOID);

RequestProc Request() {
    static RequestProc proc = [] {
        std::string path = std::string(NRV_PAYLOAD_DIR) + "/NRVHCI.DLL";
        void* lib = dlopen(path.c_str(), RTLD_NOW);
        if (!lib) throw std::runtime_error(dlerror());
        return reinterpret_cast<RequestProc>(dlsym(lib, "NHCIRequest"));
    }();
    return proc;
}

// One machine for the whole run.
nrvtest::TestMachine& Machine() {
    static auto* m = new nrvtest::TestMachine();
    return *m;
}

// The framework runs each benchmark function several times; only a new description is written.
std::string g_installed;

void Install(const std::string& text) {
    if (text == g_installed) return;
    nrvtest::WriteDescription(Machine().Root(), text);
    g_installed = text;
    std::uint8_t out[4];
    Request()(0, 0x13, 0x00, 4, nullptr, out);  // read it once before measuring
}

// A server with `controllers` controllers of `buses` buses, a disk at every other target.
std::string ScsiServer(int controllers, int buses) {
    nlohmann::json doc = {{"system", {{"serialNumber", "BENCH"}}},
                          {"scsi", nlohmann::json::array()}};
    for (int c = 0; c < controllers; ++c) {
        nlohmann::json controller = {{"buses", nlohmann::json::array()}};
        for (int b = 0; b < buses; ++b) {
            nlohmann::json devices = nlohmann::json::array();
            for (int t = 0; t < 16; t += 2)
                devices.push_back({{"target", t}, {"capacityMB", 9100}, {"model", "Tessaly"}});
            controller["buses"].push_back({{"devices", devices}});
        }
        doc["scsi"].push_back(controller);
    }
    return doc.dump();
}

void BM_Request(benchmark::State& state, DWORD cls, DWORD function, DWORD size,
                const char* example) {
    Install(nrvtest::ExampleText(example));
    std::uint8_t input[4] = {0, 0, 0, 0}, out[480];
    for (auto _ : state) {
        DWORD r = Request()(0, cls, function, size, input, out);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK_CAPTURE(BM_Request, StatusByte, 0x00, 0x8B, 1, "healthy-nt-desktop");
BENCHMARK_CAPTURE(BM_Request, IdeRecord, 0x05, 0x00, 118, "healthy-nt-desktop");
BENCHMARK_CAPTURE(BM_Request, MonitorRecord, 0x14, 0x00, 480, "healthy-nt-desktop");
BENCHMARK_CAPTURE(BM_Request, IdeRecordWithTimeline, 0x05, 0x00, 118, "demo");

// The first request after a change reads, parses and checks the whole file.
void BM_RequestAfterChange(benchmark::State& state) {
    nlohmann::json doc = nlohmann::json::parse(nrvtest::ExampleText("demo"));
    std::string texts[2] = {doc.dump(), (doc["ide"][0]["status"] = 3, doc.dump())};
    std::uint8_t input[4] = {0, 0, 0, 0}, out[118];
    g_installed.clear();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nrvtest::WriteDescription(Machine().Root(), texts[n++ & 1]);
        state.ResumeTiming();
        DWORD r = Request()(0, 0x05, 0x00, 118, input, out);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RequestAfterChange);

// The walk of the SCSI probe and poller: bus counts, then every address of every bus, and the
// status record where a device answers.
void BM_ScsiAddressWalk(benchmark::State& state) {
    if (state.range(0) == 0)
        Install(nrvtest::ExampleText("scsi-server"));
    else
        Install(ScsiServer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    RequestProc request = Request();
    std::int64_t addresses = 0;
    for (auto _ : state) {
        addresses = 0;
        for (std::uint8_t c = 0;; ++c) {
            std::uint8_t buses = 0;
            if (request(0, 0x15, 0x72, 1, &c, &buses) != 0) break;
            for (std::uint8_t b = 0; b < buses; ++b) {
                for (std::uint8_t t = 0; t < 16; ++t) {
                    for (std::uint8_t l = 0; l < 8; ++l) {
                        std::uint8_t address[4] = {c, b, t, l}, present[4] = {}, record[81] = {};
                        ++addresses;
                        if (request(0, 0x1E, 0x6F, 4, address, present) != 0 || !present[0])
                            continue;
                        benchmark::DoNotOptimize(request(0, 0x1F, 0x00, 81, address, record));
                    }
                }
            }
        }
    }
    state.counters["addresses"] = static_cast<double>(addresses);
    state.SetItemsProcessed(state.iterations() * addresses);
}
// 0: the scsi-server example (2 controllers, 3 buses); else controllers x buses generated.
BENCHMARK(BM_ScsiAddressWalk)->Args({0, 0})->Args({8, 4})->Unit(benchmark::kMicrosecond);

}  // namespace

// The check of a whole description, as every change makes it (hw load, hw show --now, the
// library's first request after a change): `controllers` SCSI controllers of 8 buses (about 4 KB
// of JSON each, 256 of them about 1 MB) and `entries` timeline entries spread over them. Each entry
// is checked on the part of the description it changes, so the cost grows with the size plus the
// number of entries, not with their product.
void BM_CheckDescription(benchmark::State& state) {
    const auto controllers = static_cast<int>(state.range(0));
    const auto entries = static_cast<int>(state.range(1));
    auto doc = nlohmann::json::parse(ScsiServer(controllers, 8));
    doc["timeline"] = nlohmann::json::array();
    for (int i = 0; i < entries; ++i)
        doc["timeline"].push_back(
            {{"at", i},
             {"set", "scsi/" + std::to_string(i % controllers) + "/buses/0/devices/0/capacityMB"},
             {"value", 1000 + i}});
    const std::string text = doc.dump();
    for (auto _ : state) {
        auto check = nrv::hwsim::CheckDescriptionText(text);
        if (!check.issues.empty() || !check.doc) state.SkipWithError(check.Summary().c_str());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CheckDescription)
    ->Args({64, 0})
    ->Args({256, 0})
    ->Args({64, 100})
    ->Args({64, 1000})
    ->Args({256, 100})
    ->Args({256, 1000})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
