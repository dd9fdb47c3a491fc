// The settings console's rewrite of the SNMP agent's trap configuration, in one registry
// transaction, for configurations of 1 to 200 destinations (in communities of up to 20).
#include <benchmark/benchmark.h>

#include <string>

#include "agent/settings/trap_configuration.h"
#include "tests/support/test_machine.h"

namespace {

TrapConfiguration Configuration(int destinations) {
    TrapConfiguration configuration;
    for (int i = 0; i < destinations; ++i) {
        if (i % 20 == 0) configuration.push_back({"community" + std::to_string(i / 20), {}});
        configuration.back().destinations.push_back("10.0." + std::to_string(i / 250) + "." +
                                                    std::to_string(i % 250 + 1));
    }
    return configuration;
}

void BM_WriteTrapConfiguration(benchmark::State& state) {
    nrvtest::TestMachine machine;
    const TrapConfiguration configuration = Configuration(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (WriteTrapConfiguration(configuration) != 0) state.SkipWithError("rewrite failed");
    }
}
BENCHMARK(BM_WriteTrapConfiguration)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
