// Shut-down step: whatever still runs on the machine is ended, politely first.
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/machine/machine_setup.h"
#include "platform/machine/process_table.h"

namespace nrv {
namespace {

constexpr auto kGraceTime = std::chrono::seconds(2);
constexpr auto kKillTime = std::chrono::seconds(5);
constexpr int kRounds = 3;  // programs started while others were ending are ended too

// Signals the program's whole group; a program that left its group is reached by its pid.
void SignalProgram(const MachineProcess& p, int sig) {
    if (kill(-p.key.pid, sig) != 0) kill(p.key.pid, sig);
}

bool WaitUntilGone(const std::vector<MachineProcess>& processes,
                   std::chrono::steady_clock::duration limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool anyAlive = false;
        for (const auto& p : processes) anyAlive = anyAlive || IsProcessAlive(p.key);
        if (!anyAlive) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void EndMachineProcesses(const MachineSetupOptions&) {
    for (int round = 0; round < kRounds; ++round) {
        auto processes = ListMachineProcesses();
        if (processes.empty()) return;
        for (const auto& p : processes) SignalProgram(p, SIGTERM);
        if (!WaitUntilGone(processes, kGraceTime)) {
            for (const auto& p : processes)
                if (IsProcessAlive(p.key)) SignalProgram(p, SIGKILL);
            WaitUntilGone(processes, kKillTime);
        }
        for (const auto& p : processes) ForgetMachineProcess(p.key);
    }
}

const ShutdownStepRegistrar kEndProcesses(100, "end processes", EndMachineProcesses);

}  // namespace
}  // namespace nrv
