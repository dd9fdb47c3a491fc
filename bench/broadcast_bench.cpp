// A broadcast to many windows that never answer: two programs with 10,000 top-level windows
// each, on their main threads, which pump nothing. The first broadcast waits one send time-out
// for them (their two threads are asked from two senders); the broadcasts after it find both
// threads hung and wait for none. Counters: the most threads the process had during the
// broadcast (before, one a window: the second alert ended the agent), and the memory it grew by.
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "platform/include/user_messages.h"
#include "platform/user32/windows/broadcast.h"
#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace {

long Status(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}

void BM_BroadcastToManyHungWindows(benchmark::State& state, bool first) {
    nrvtest::TestMachine machine;
    const int perProgram = static_cast<int>(state.range(0)) / 2;
    std::vector<std::unique_ptr<nrvtest::BackgroundProgram>> programs;
    for (int i = 0; i < 2; ++i) {
        programs.push_back(std::make_unique<nrvtest::BackgroundProgram>(std::vector<std::string>{
            NRVMACHINE_BIN, "--machine", machine.Root().string(), "run", "TESTPROG.EXE", "windows",
            std::to_string(perProgram), "sleep"}));
        if (programs.back()->ReadLine() != "windows") {
            state.SkipWithError("the programs' windows did not come up");
            return;
        }
    }
    const UINT ping = RegisterWindowMessage("PING");
    if (!first) nrv::BroadcastSend(ping, 0, 0);
    const long threadsBefore = Status("Threads"), memoryBefore = Status("VmRSS");
    std::atomic<bool> done{false};
    std::atomic<long> most{threadsBefore};
    std::thread counting([&] {
        while (!done) most = std::max(most.load(), Status("Threads"));
    });
    int timedOut = 0;
    for (auto _ : state) timedOut = nrv::BroadcastSend(ping, 0, 0).timedOut;
    done = true;
    counting.join();
    state.counters["windows timed out"] = timedOut;
    state.counters["threads added"] = static_cast<double>(most - threadsBefore - 1);
    state.counters["KB grown"] = static_cast<double>(Status("VmRSS") - memoryBefore);
}
BENCHMARK_CAPTURE(BM_BroadcastToManyHungWindows, First, true)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BroadcastToManyHungWindows, Later, false)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
