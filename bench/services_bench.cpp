// Costs of the service control manager's calls, each a request over the machine's service line:
// a status query, an open and close of the manager and a service, and a control (interrogate)
// that travels to the service's handler and back.
#include <benchmark/benchmark.h>

#include "platform/include/winsvc.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

// A booted NT machine, its SNMP service running.
struct BootedMachine {
    BootedMachine() {
        machine.Tool({"boot"});
        manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        service = OpenService(manager, "SNMP", SERVICE_ALL_ACCESS);
        nrvtest::WaitUntil([&] {
            SERVICE_STATUS s{};
            return QueryServiceStatus(service, &s) && s.dwCurrentState == SERVICE_RUNNING;
        });
    }
    ~BootedMachine() {
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }
    nrvtest::TestMachine machine;
    SC_HANDLE manager = nullptr;
    SC_HANDLE service = nullptr;
};

void BM_QueryServiceStatus(benchmark::State& state) {
    BootedMachine m;
    SERVICE_STATUS status{};
    for (auto _ : state) benchmark::DoNotOptimize(QueryServiceStatus(m.service, &status));
}
BENCHMARK(BM_QueryServiceStatus);

void BM_OpenAndCloseManagerAndService(benchmark::State& state) {
    BootedMachine m;
    for (auto _ : state) {
        SC_HANDLE manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT);
        SC_HANDLE service = OpenService(manager, "SNMP", SERVICE_QUERY_STATUS);
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }
}
BENCHMARK(BM_OpenAndCloseManagerAndService);

void BM_InterrogateRoundTrip(benchmark::State& state) {
    BootedMachine m;
    SERVICE_STATUS status{};
    for (auto _ : state)
        benchmark::DoNotOptimize(ControlService(m.service, SERVICE_CONTROL_INTERROGATE, &status));
}
BENCHMARK(BM_InterrogateRoundTrip);

}  // namespace

BENCHMARK_MAIN();
