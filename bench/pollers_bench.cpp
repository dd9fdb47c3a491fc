// Cost of one full poll of each alert source on a large machine (8 IDE drives, 4 SCSI
// controllers of 8 buses each with a drive at every even target, 16 ECC items, 8 monitors, 4
// CPUs, batteries and PC Card slots), answered by an in-process fake library and by the real
// NRVHCI.DLL; and of one alert through every channel.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "agent/alerts/dmi_event_notification.h"
#include "agent/alerts/snmp_extension_library.h"
#include "agent/app/process_values.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/main_frame.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/nrv/in_process_modules.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_db.h"
#include "tests/support/background_program.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kIdeDrives = 8;
constexpr int kScsiControllers = 4;
constexpr int kScsiBuses = 8;  // per controller
constexpr int kEccItems = 16;
constexpr int kMonitors = 8;

std::string LargeMachine() {
    using nlohmann::json;
    json doc = {{"system", {{"type", "portable"}, {"serialNumber", "BENCH"}}},
                {"temperature", {{"status", "normal"}}}};
    for (int i = 0; i < kIdeDrives; ++i) doc["ide"].push_back({{"driveLetters", "C:"}});
    for (int i = 0; i < kEccItems; ++i)
        doc["memory"].push_back({{"sizeMB", 64}, {"ecc", "normal"}});
    for (int i = 0; i < kMonitors; ++i)
        doc["monitors"].push_back({{"conditions",
                                    {{"TMP", "normal"},
                                     {"VTG", "normal"},
                                     {"CRN", "normal"},
                                     {"HDF", "normal"},
                                     {"VDF", "normal"},
                                     {"IOC", "normal"}}}});
    for (int c = 0; c < kScsiControllers; ++c) {
        json controller = {{"buses", json::array()}};
        for (int b = 0; b < kScsiBuses; ++b) {
            json devices = json::array();
            for (int t = 0; t < 16; t += 2)
                devices.push_back({{"target", t}, {"driveLetters", "D:"}});
            controller["buses"].push_back({{"devices", devices}});
        }
        doc["scsi"].push_back(controller);
    }
    for (int i = 0; i < 4; ++i) {
        doc["cpus"].push_back({{"status", "normal"}});
        doc["batteries"].push_back({{"status", "normal"}});
        doc["pcCardSlots"].push_back({{"thermal", "safe"}, {"card", {{"manufacturer", "Bench"}}}});
    }
    return doc.dump();
}

// The same machine answered in-process: every item present and normal.
DWORD WINAPI FakeRequest(DWORD, DWORD requestClass, DWORD function, DWORD, LPCVOID input,
                         LPVOID output) {
    const auto* in = static_cast<const BYTE*>(input);
    auto* out = static_cast<BYTE*>(output);
    const DWORD index = in ? in[0] : 0;
    switch ((requestClass << 16) | function) {
        case 0x130000:
            return 0;  // temperature: 0, normal
        case 0x050000:
            if (index >= kIdeDrives) return 1;
            out[0] = 1, out[21] = 4, out[25] = 1, out[29] = 2;
            return 0;
        case 0x060004:
            if (index >= kEccItems) return 1;
            out[0] = 2;
            return 0;
        case 0x140000:
            if (index >= kMonitors) return 1;
            out[128] = 1;
            std::memset(out + 467, 1, 6);
            return 0;
        case 0x150072:
            if (index >= kScsiControllers) return 1;
            out[0] = kScsiBuses;
            return 0;
        case 0x1E006F:
            out[0] = in[2] % 2 == 0 && in[3] == 0;
            return 0;
        case 0x1F0000:
            out[0] = 2, out[77] = 8;
            return 0;
        case 0x00008B:
        case 0x23008F:
        case 0x2A0175:
            if (index >= 4) return 1;
            out[0] = 2;
            return 0;
        default:
            return 2;
    }
}
DWORD WINAPI FakeGetVersion(LPDWORD version) {
    *version = kNhciRequiredVersion;
    return 0;
}

// One machine and one monitor window for the whole run; the real library is loaded from the
// machine, as the agent loads it.
struct Agent {
    nrvtest::TestMachine machine;
    CMainFrame* frame = nullptr;
    NhciGetVersionFn realGetVersion = nullptr;
    NhciRequestFn realRequest = nullptr;

    Agent() {
        nrvtest::WriteDescription(machine.Root(), LargeMachine());
        nrv::MakeMachineClockVirtual(978307200LL * 1000000);
        g_osVersion.dwOSVersionInfoSize = sizeof g_osVersion;
        GetVersionEx(&g_osVersion);
        HMODULE hci = LoadLibrary(kNhciLibraryName);
        if (hci == nullptr) throw std::runtime_error("cannot load NRVHCI.DLL");
        realGetVersion =
            reinterpret_cast<NhciGetVersionFn>(GetProcAddress(hci, kNhciGetVersionExport));
        realRequest = reinterpret_cast<NhciRequestFn>(GetProcAddress(hci, kNhciRequestExport));
        frame = new CMainFrame;
        g_monitorWindow = frame;
        // A description that answered "no such item" would make every poll measure nothing.
        const BYTE lastScsiDrive[4] = {kScsiControllers - 1, kScsiBuses - 1, 14, 0};
        const BYTE lastEccItem = kEccItems - 1;
        BYTE present[4] = {}, ecc = 0;
        if (realRequest(0, 0x1E, 0x6F, 4, lastScsiDrive, present) != 0 || present[0] != 1 ||
            realRequest(0, 0x06, 0x04, 1, &lastEccItem, &ecc) != 0 || ecc != 2)
            throw std::runtime_error("the large machine's description does not answer");
    }
};

Agent& TheAgent() {
    static Agent* agent = new Agent;
    return *agent;
}

enum Library { kFake, kReal };

struct Source {
    void (CMainFrame::*reset)();
    void (CMainFrame::*poll)();
};

void BM_Poll(benchmark::State& state, Library library, Source source) {
    Agent& agent = TheAgent();
    if (library == kFake)
        SetHardwareInterface(FakeGetVersion, FakeRequest);
    else
        SetHardwareInterface(agent.realGetVersion, agent.realRequest);
    (agent.frame->*source.reset)();
    (agent.frame->*source.poll)();  // the first poll of a healthy machine raises nothing
    for (auto _ : state) (agent.frame->*source.poll)();
    SetHardwareInterface(nullptr, nullptr);
}

// Apart from the others: its reset returns whether the tables could be made.
void BM_PollScsi(benchmark::State& state, Library library) {
    Agent& agent = TheAgent();
    if (library == kFake)
        SetHardwareInterface(FakeGetVersion, FakeRequest);
    else
        SetHardwareInterface(agent.realGetVersion, agent.realRequest);
    if (!agent.frame->ResetScsiTables()) state.SkipWithError("no SCSI tables");
    agent.frame->PollScsiDrives();
    for (auto _ : state) agent.frame->PollScsiDrives();
    state.counters["addresses"] = kScsiControllers * kScsiBuses * 128;
    SetHardwareInterface(nullptr, nullptr);
}

#define POLL_BENCHMARKS(name, reset, poll)                                                        \
    BENCHMARK_CAPTURE(BM_Poll, name##_fake, kFake, Source{&CMainFrame::reset, &CMainFrame::poll}) \
        ->Unit(benchmark::kMicrosecond);                                                          \
    BENCHMARK_CAPTURE(BM_Poll, name##_nrvhci, kReal,                                              \
                      Source{&CMainFrame::reset, &CMainFrame::poll})                              \
        ->Unit(benchmark::kMicrosecond)

POLL_BENCHMARKS(Temperature, ResetTemperatureState, PollTemperature);
POLL_BENCHMARKS(IdeDrives8, ResetIdeStates, PollIdeDrives);
POLL_BENCHMARKS(EccItems16, ResetEccStates, PollEccMemory);
POLL_BENCHMARKS(Monitors8, ResetMonitorStates, PollMonitors);
POLL_BENCHMARKS(Cpus4, ResetCpuStates, PollCpus);
POLL_BENCHMARKS(Batteries4, ResetBatteryStates, PollBatteries);
POLL_BENCHMARKS(PcCards4, ResetPcCardStates, PollPcCards);
BENCHMARK_CAPTURE(BM_PollScsi, Controllers4Buses8_fake, kFake)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PollScsi, Controllers4Buses8_nrvhci, kReal)->Unit(benchmark::kMicrosecond);

BOOL WINAPI QuietNotify(DWORD, DWORD_PTR) {
    return TRUE;
}
BOOL QuietDmiEvent(DWORD, DWORD) {
    return TRUE;
}

// One IDE failure-predicted alert on every channel of Windows NT, including the delivery of the
// posted broadcast to the agent's own window and the event log entry. With the machine's
// NRVAGENT.DLL and NRVDMIEV.DLL every alert is also two records in the machine's notice store;
// with in-process libraries that return at once, the rest of the dispatch alone.
void BM_RaiseAlert(benchmark::State& state, bool machinePeers) {
    Agent& agent = TheAgent();
    CMainFrame& frame = *agent.frame;
    HMODULE machineDmi = frame.m_dmiLibrary;
    if (!machinePeers) {
        nrv::RegisterInProcessModule(kSnmpExtensionLibraryName,
                                     {{kSnmpExtensionNotifyExport, &QuietNotify}});
        nrv::RegisterInProcessModule(kDmiEventLibraryName, {{kSendDmiEventExport, &QuietDmiEvent}});
        frame.m_dmiLibrary = LoadLibrary(kDmiEventLibraryName);
    }
    for (auto _ : state) {
        frame.RaiseAlert(1, 15, 0x400000C, 0x400000C, 1, 0);
        nrv::PumpMessages();
    }
    if (!machinePeers) {
        FreeLibrary(frame.m_dmiLibrary);
        frame.m_dmiLibrary = machineDmi;
        nrv::UnregisterInProcessModule(kSnmpExtensionLibraryName);
        nrv::UnregisterInProcessModule(kDmiEventLibraryName);
    }
}
BENCHMARK_CAPTURE(BM_RaiseAlert, MachinePeers, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RaiseAlert, InProcessPeers, false)->Unit(benchmark::kMicrosecond);

// The floor of an alert with the machine's peers: the three commits it makes (the event log
// entry and the two notices), each one transaction of a machine database in WAL mode.
void BM_ThreeMachineDatabaseCommits(benchmark::State& state) {
    TheAgent();
    nrv::SqlDatabase& db = nrv::MachineDatabase("bench", "CREATE TABLE IF NOT EXISTS t(x)");
    for (auto _ : state)
        for (int i = 0; i < 3; ++i) {
            nrv::SqlTransaction t(db);
            db.Prepare("INSERT INTO t VALUES(1)")->Step();
            t.Commit();
        }
}
BENCHMARK(BM_ThreeMachineDatabaseCommits)->Unit(benchmark::kMicrosecond);

// The floor of a timer tick: a thread that sleeps and then reads the hardware description, as a
// daemon polling a file would. The CPU column is the cost per tick.
void BM_SleepAndReadFloor(benchmark::State& state) {
    const std::string path = (TheAgent().machine.Root() / "hardware.json").string();
    char buffer[65536];
    for (auto _ : state) {
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
        struct stat st;
        benchmark::DoNotOptimize(stat(path.c_str(), &st));
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }
}
BENCHMARK(BM_SleepAndReadFloor)->Unit(benchmark::kMicrosecond);

// Top-level windows of other programs: `nrvmachine listen` processes of the agent's machine,
// each printing the broadcasts it gets into a file; hung ones are stopped once their windows are
// up. All are killed at the end.
class OtherWindows {
public:
    OtherWindows(const nrvtest::TestMachine& machine, int count, bool hung) {
        for (int i = 0; i < count; ++i)
            programs_.push_back(std::make_unique<nrvtest::BackgroundProgram>(
                std::vector<std::string>{NRVMACHINE_BIN, "--machine", machine.Root().string(),
                                         "listen", "--name", "HARDWARE ALERT", "--json"},
                nrvtest::BackgroundProgram::Output::Files));
        if (!nrvtest::WaitUntil([&] { return Windows() == count; }))
            throw std::runtime_error("the listeners' windows did not come up");
        if (hung)
            for (auto& p : programs_) p->Signal(SIGSTOP);
    }

private:
    int Windows() const {
        int found = 0;
        for (const auto& w : nrv::desktop::TopLevelWindows())
            for (const auto& p : programs_) found += w.pid == static_cast<DWORD>(p->Pid());
        return found;
    }
    std::vector<std::unique_ptr<nrvtest::BackgroundProgram>> programs_;
};

// One alert on every channel while `listeners` other programs receive its broadcasts.
void BM_AlertWithListeners(benchmark::State& state) {
    Agent& agent = TheAgent();
    OtherWindows listening(agent.machine, static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        agent.frame->RaiseAlert(1, 15, 0x400000C, 0x400000C, 1, 0);
        nrv::PumpMessages();
    }
}
BENCHMARK(BM_AlertWithListeners)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// One alert while `hung` windows of other programs do not answer, with the send time-out of
// Windows (5 s). The first alert after they stopped waits for them, all together, at most once;
// the alerts after it find them known as hung and wait for none.
void BM_AlertWithHungWindows(benchmark::State& state, bool first) {
    Agent& agent = TheAgent();
    nrv::RegisterInProcessModule(kSnmpExtensionLibraryName,
                                 {{kSnmpExtensionNotifyExport, &QuietNotify}});
    OtherWindows hung(agent.machine, static_cast<int>(state.range(0)), true);
    if (!first) agent.frame->RaiseAlert(1, 15, 0x400000C, 0x400000C, 1, 0);
    for (auto _ : state) {
        agent.frame->RaiseAlert(1, 15, 0x400000C, 0x400000C, 1, 0);
        nrv::PumpMessages();
    }
    nrv::UnregisterInProcessModule(kSnmpExtensionLibraryName);
}
BENCHMARK_CAPTURE(BM_AlertWithHungWindows, First, true)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AlertWithHungWindows, Later, false)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
