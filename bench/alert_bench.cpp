// One alert on every channel as the running agent raises it: on a booted machine (the service
// manager, the SNMP service with its extension and the administrator's program running), from
// the agent's monitor window, through the machine's own NRVAGENT.DLL and NRVDMIEV.DLL, with the
// event log entry; beside the floor it is held against, one commit of a machine database.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "agent/app/process_values.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_db.h"
#include "tests/support/test_machine.h"

namespace {

struct BootedAgent {
    nrvtest::TestMachine machine{{"--snmp-extension"}};
    CMainFrame* frame = nullptr;

    BootedAgent() {
        if (machine.Tool({"boot"}).exitCode != 0) throw std::runtime_error("boot failed");
        nrv::MakeMachineClockVirtual(978307200LL * 1000000);
        g_osVersion.dwOSVersionInfoSize = sizeof g_osVersion;
        GetVersionEx(&g_osVersion);
        frame = new CMainFrame;
        g_monitorWindow = frame;
    }
    ~BootedAgent() { machine.Tool({"shutdown"}); }
};

BootedAgent& TheAgent() {
    static BootedAgent agent;
    return agent;
}

void BM_RaiseAlertOnABootedMachine(benchmark::State& state) {
    CMainFrame& frame = *TheAgent().frame;
    for (auto _ : state) {
        frame.RaiseAlert(1, 15, 0x400000C, 0x400000C, 1, 0);
        nrv::PumpMessages();
    }
}
BENCHMARK(BM_RaiseAlertOnABootedMachine)->Unit(benchmark::kMicrosecond);

// The floor: one transaction of a machine database in WAL mode, as every store of the machine
// writes.
void BM_OneMachineDatabaseCommit(benchmark::State& state) {
    TheAgent();
    nrv::SqlDatabase& db = nrv::MachineDatabase("bench", "CREATE TABLE IF NOT EXISTS t(x)");
    for (auto _ : state) {
        nrv::SqlTransaction t(db);
        db.Prepare("INSERT INTO t VALUES(1)")->Step();
        t.Commit();
    }
}
BENCHMARK(BM_OneMachineDatabaseCommit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
