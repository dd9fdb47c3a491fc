// The agent's temperature tick as it runs: a machine whose clock runs 60,000 times faster than
// real time, so that the one-minute poll timer falls due every real millisecond; the monitor
// window's thread sleeps in its message loop until the timer's WM_TIMER, which polls the
// temperature through the machine's NRVHCI.DLL. Beside it, the floor: a bare loop that sleeps a
// millisecond and makes the same request through the same library. The CPU column is the cost
// of one tick.
#include <benchmark/benchmark.h>
#include <time.h>

#include <stdexcept>

#include "agent/app/process_values.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/include/user_messages.h"
#include "tests/support/test_machine.h"

namespace {

struct RunningAgent {
    nrvtest::TestMachine machine{{"--time-scale", "60000"}};
    CMainFrame* frame = nullptr;
    NhciRequestFn request = nullptr;

    RunningAgent() {
        g_osVersion.dwOSVersionInfoSize = sizeof g_osVersion;
        GetVersionEx(&g_osVersion);
        HMODULE hci = LoadLibrary(kNhciLibraryName);
        if (!hci) throw std::runtime_error("cannot load NRVHCI.DLL");
        request = reinterpret_cast<NhciRequestFn>(GetProcAddress(hci, kNhciRequestExport));
        SetHardwareInterface(
            reinterpret_cast<NhciGetVersionFn>(GetProcAddress(hci, kNhciGetVersionExport)),
            request);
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

// Each iteration: the loop's messages until the next temperature timer has been dispatched (the
// other sources' timers, every 30 machine minutes and more, come once in 30 iterations or less).
void BM_TemperatureTickOfTheRunningAgent(benchmark::State& state) {
    TheAgent();
    MSG msg;
    for (auto _ : state) {
        while (GetMessage(&msg, nullptr, 0, 0)) {
            DispatchMessage(&msg);
            if (msg.message == WM_TIMER) break;
        }
    }
}
BENCHMARK(BM_TemperatureTickOfTheRunningAgent)->Unit(benchmark::kMicrosecond);

void BM_SleepAndRequestFloor(benchmark::State& state) {
    NhciRequestFn request = TheAgent().request;
    BYTE answer[kNhciTemperatureStatus.outputSize] = {};
    for (auto _ : state) {
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
        benchmark::DoNotOptimize(request(0, kNhciTemperatureStatus.requestClass,
                                         kNhciTemperatureStatus.function,
                                         kNhciTemperatureStatus.outputSize, nullptr, answer));
    }
}
BENCHMARK(BM_SleepAndRequestFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
