// Cost of the event log: one ReportEvent with an alert's eight strings (a transaction on the
// machine's log), a read of a page of entries as nrvmachine events reads them, and
// FormatMessage of a message file text with its inserts.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "platform/include/event_log.h"
#include "platform/include/format_message.h"
#include "platform/include/local_memory.h"
#include "platform/machine/event_log_store.h"
#include "tests/support/test_machine.h"

namespace {

nrvtest::TestMachine& Machine() {
    static auto* m = new nrvtest::TestMachine();
    return *m;
}

const char* kStrings[] = {"1736-5",   "C:D:",    "Controlador de Disco 0, Unidade de Disco 1",
                          "ST34321A", "4103",    "3CK0ABCD",
                          "3.09",     "NRV-0042"};

void BM_ReportEvent(benchmark::State& state) {
    Machine();
    HANDLE source = RegisterEventSource(nullptr, "NRVALERT");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportEvent(source, EVENTLOG_ERROR_TYPE, 1, 0x800203EB, nullptr, 8,
                                             0, kStrings, nullptr));
    DeregisterEventSource(source);
}
BENCHMARK(BM_ReportEvent);

void BM_ReadPageOfEntries(benchmark::State& state) {
    Machine();
    HANDLE source = RegisterEventSource(nullptr, "Reader");
    while (nrv::ReadEventLogEntries("Application", 0, 500).size() < 500)
        ReportEvent(source, EVENTLOG_ERROR_TYPE, 1, 0x800203EB, nullptr, 8, 0, kStrings, nullptr);
    DeregisterEventSource(source);
    for (auto _ : state) benchmark::DoNotOptimize(nrv::ReadEventLogEntries("Application", 0, 500));
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ReadPageOfEntries);

void BM_FormatMessageWithInserts(benchmark::State& state) {
    const char* text =
        "Erro %1: o disco rígido %2 (%3) prevê uma falha. Modelo: %4. Capacidade: %5 MB. Número de "
        "série: "
        "%6. Revisão do firmware: %7. Número de série do sistema: %8.";
    for (auto _ : state) {
        LPSTR message = nullptr;
        FormatMessage(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY |
                          FORMAT_MESSAGE_ALLOCATE_BUFFER,
                      text, 0, 0, reinterpret_cast<LPSTR>(&message), 0,
                      reinterpret_cast<va_list*>(const_cast<char**>(kStrings)));
        LocalFree(message);
    }
}
BENCHMARK(BM_FormatMessageWithInserts);

}  // namespace

BENCHMARK_MAIN();
