// Costs of the machine-wide events: create/close, a set and a wait, and a wake-up round trip
// between two threads (which sees the waiters' polling interval).
#include <benchmark/benchmark.h>

#include <thread>

#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"
#include "tests/support/test_machine.h"

namespace {

void BM_CreateAndCloseNamedEvent(benchmark::State& state) {
    nrvtest::TestMachine m;
    for (auto _ : state) CloseHandle(CreateEvent(nullptr, FALSE, FALSE, "bench"));
}
BENCHMARK(BM_CreateAndCloseNamedEvent);

void BM_SetAndWaitAutoResetEvent(benchmark::State& state) {
    nrvtest::TestMachine m;
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, "bench");
    for (auto _ : state) {
        SetEvent(e);
        benchmark::DoNotOptimize(WaitForSingleObject(e, 0));
    }
    CloseHandle(e);
}
BENCHMARK(BM_SetAndWaitAutoResetEvent);

void BM_WakeRoundTripBetweenThreads(benchmark::State& state) {
    nrvtest::TestMachine m;
    HANDLE ping = CreateEvent(nullptr, FALSE, FALSE, "ping");
    HANDLE pong = CreateEvent(nullptr, FALSE, FALSE, "pong");
    HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, "stop");
    std::thread partner([&] {
        while (WaitForSingleObject(ping, INFINITE) == WAIT_OBJECT_0 &&
               WaitForSingleObject(stop, 0) != WAIT_OBJECT_0)
            SetEvent(pong);
    });
    for (auto _ : state) {
        SetEvent(ping);
        WaitForSingleObject(pong, INFINITE);
    }
    SetEvent(stop);
    SetEvent(ping);
    partner.join();
    for (HANDLE h : {ping, pong, stop}) CloseHandle(h);
}
BENCHMARK(BM_WakeRoundTripBetweenThreads)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
