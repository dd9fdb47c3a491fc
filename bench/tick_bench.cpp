// The agent's temperature tick as it runs: a machine whose clock runs 60,000 times faster than
// real time, so that the one-minute poll timer falls due every real millisecond; the monitor
// window's thread sleeps in its message loop until the timer's WM_TIMER, which polls the
// temperature through the machine's NRVHCI.DLL. Beside it, the floor: a bare loop that sleeps
// one machine minute on the same clock (Sleep) and makes the same request through the same
// library.
//
// The two are measured alike: the CPU time of the whole process (every thread of the platform
// the agent's loop wakes counts), the same fixed number of iterations, seven repetitions each,
// interleaved at random so that both see the same load of the machine, and the median of the
// repetitions reported. "requests" counts the library's requests per iteration: 1 for the floor,
// a little more for the agent, whose other sources poll every 10 to 30 machine minutes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent/app/process_values.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/include/user_messages.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kIterations = 3000;
constexpr int kRepetitions = 7;

NhciRequestFn g_request = nullptr;
std::atomic<std::int64_t> g_requests{0};

DWORD WINAPI CountedRequest(DWORD reserved, DWORD requestClass, DWORD function, DWORD outputSize,
                            LPCVOID input, LPVOID output) {
    ++g_requests;
    return g_request(reserved, requestClass, function, outputSize, input, output);
}

struct RunningAgent {
    nrvtest::TestMachine machine{{"--time-scale", "60000"}};
    CMainFrame* frame = nullptr;

    RunningAgent() {
        g_osVersion.dwOSVersionInfoSize = sizeof g_osVersion;
        GetVersionEx(&g_osVersion);
        HMODULE hci = LoadLibrary(kNhciLibraryName);
        if (!hci) throw std::runtime_error("cannot load NRVHCI.DLL");
        g_request = reinterpret_cast<NhciRequestFn>(GetProcAddress(hci, kNhciRequestExport));
        SetHardwareInterface(
            reinterpret_cast<NhciGetVersionFn>(GetProcAddress(hci, kNhciGetVersionExport)),
            CountedRequest);
        frame = new CMainFrame;
        g_monitorWindow = frame;
        // Past every source's first tick (three machine minutes), which probes the hardware.
        const DWORD until = GetTickCount() + 4 * 60000;
        MSG msg;
        while (GetTickCount() < until && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    }
};

RunningAgent& TheAgent() {
    static RunningAgent agent;
    return agent;
}

void CountRequests(benchmark::State& state, std::int64_t before) {
    state.counters["requests"] = benchmark::Counter(static_cast<double>(g_requests - before),
                                                    benchmark::Counter::kAvgIterations);
}

// Each iteration: the loop's messages until the next timer has been dispatched.
void BM_TemperatureTickOfTheRunningAgent(benchmark::State& state) {
    TheAgent();
    const std::int64_t before = g_requests;
    MSG msg;
    for (auto _ : state) {
        while (GetMessage(&msg, nullptr, 0, 0)) {
            DispatchMessage(&msg);
            if (msg.message == WM_TIMER) break;
        }
    }
    CountRequests(state, before);
}

void BM_SleepAndRequestFloor(benchmark::State& state) {
    TheAgent();
    const std::int64_t before = g_requests;
    BYTE answer[kNhciTemperatureStatus.outputSize] = {};
    for (auto _ : state) {
        Sleep(60000);
        benchmark::DoNotOptimize(
            CountedRequest(0, kNhciTemperatureStatus.requestClass, kNhciTemperatureStatus.function,
                           kNhciTemperatureStatus.outputSize, nullptr, answer));
    }
    CountRequests(state, before);
}

void MeasuredAlike(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime()
        ->Iterations(kIterations)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly();  // mean, median, deviation: the median is the figure
}
BENCHMARK(BM_TemperatureTickOfTheRunningAgent)->Apply(MeasuredAlike);
BENCHMARK(BM_SleepAndRequestFloor)->Apply(MeasuredAlike);

}  // namespace

// The repetitions of the two interleave unless the command line says otherwise.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
