// Shut-down step: whatever still runs on the machine is ended, politely first.
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"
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

// Programs of this machine that its table does not list: one that its starter had spawned but not
// yet recorded when the table was read, or whose starter was ended in between. A machine program
// is told its machine and its image in its environment at its start; nothing else carries both.
std::vector<MachineProcess> UnrecordedPrograms() {
    const std::string machine = std::string(kMachineEnv) + "=" + Machine::Current().Root().string();
    const std::string image = std::string(kImagePathEnv) + "=";
    std::vector<MachineProcess> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int pid = std::stoi(name);
        if (pid == getpid()) continue;
        std::ifstream file(entry.path() / "environ", std::ios::binary);
        const std::string environment{std::istreambuf_iterator<char>(file), {}};
        bool ours = false, program = false;
        for (std::size_t at = 0; at < environment.size();) {
            const std::size_t end = std::min(environment.find('\0', at), environment.size());
            const std::string_view variable(environment.data() + at, end - at);
            ours = ours || variable == machine;
            program = program || variable.starts_with(image);
            at = end + 1;
        }
        const auto started = ProcessStartTicks(pid);
        if (!ours || !program || !started) continue;
        MachineProcess stray;
        stray.key = {pid, *started};
        found.push_back(stray);
    }
    return found;
}

// Asks the programs to end, then ends those that are left.
void EndPrograms(const std::vector<MachineProcess>& processes) {
    for (const auto& p : processes) SignalProgram(p, SIGTERM);
    if (!WaitUntilGone(processes, kGraceTime)) {
        for (const auto& p : processes)
            if (IsProcessAlive(p.key)) SignalProgram(p, SIGKILL);
        WaitUntilGone(processes, kKillTime);
    }
}

void EndMachineProcesses(const MachineSetupOptions&) {
    for (int round = 0; round < kRounds; ++round) {
        auto processes = ListMachineProcesses();
        if (processes.empty()) break;
        EndPrograms(processes);
        for (const auto& p : processes) ForgetMachineProcess(p.key);
    }
    for (int round = 0; round < kRounds; ++round) {
        auto strays = UnrecordedPrograms();
        if (strays.empty()) return;
        EndPrograms(strays);
    }
}

const ShutdownStepRegistrar kEndProcesses(100, "end processes", EndMachineProcesses);

}  // namespace
}  // namespace nrv
