// Cost of the web agent's /metrics on a full machine (the portable example: every kind of item,
// batteries and PC Cards): the page as the server composes it for each scrape, measured as the
// process's CPU time, the web agent's own time.
#include <benchmark/benchmark.h>

#include "peers/webagent/metrics_page.h"
#include "platform/include/nrv/extensions.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

const nrvtest::TestMachine& FullMachine() {
    static auto* m = [] {
        auto* machine = new nrvtest::TestMachine();
        nrvtest::WriteDescription(machine->Root(), nrvtest::ExampleText("portable"));
        machine->Tool({"boot"});
        return machine;
    }();
    m->Select();
    return *m;
}

void BM_MetricsPageOfAFullMachine(benchmark::State& state) {
    FullMachine();
    nrvwebagent::MetricsPage();  // the notices are read once; each scrape reads what came after
    std::size_t bytes = 0;
    for (auto _ : state) bytes = nrvwebagent::MetricsPage().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MetricsPageOfAFullMachine)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
