// Boot and shut-down steps of Windows NT machines: the service control manager, SERVICES.EXE,
// starts before the boot programs (it starts the automatic services itself) and is told to end
// once the session has ended, before whatever is left is ended; it stops its services first.
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/base/case_fold.h"
#include "platform/kernel32/machine_programs.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"
#include "platform/machine/process_table.h"
#include "platform/machine/service_manager_link.h"

namespace nrv {
namespace {

constexpr const char* kManagerProgram = "SERVICES.EXE";
// Real time the boot waits for the manager to answer, and the shut-down for it to end (it gives
// its services 20 seconds).
constexpr auto kAnswerPatience = std::chrono::seconds(10);
constexpr auto kEndPatience = std::chrono::seconds(30);

bool ManagerAnswers() {
    return CallServiceManager({{"op", "ping"}}, 1000).has_value();
}

void StartServiceManager(const MachineSetupOptions&) {
    const auto& settings = Machine::Current().Settings();
    if (!IsNtKind(settings.platform) || ManagerAnswers()) return;
    ProgramLaunch launch;
    launch.imagePath = JoinWindowsPath(settings.systemDirectory, kManagerProgram);
    launch.commandLine = kManagerProgram;
    launch.currentDirectory = settings.systemDirectory;
    launch.asLocalSystem = true;
    launch.ownConsole = true;
    ProcessKey started;
    DWORD error = StartMachineProgram(launch, started);
    if (error != ERROR_SUCCESS)
        throw MachineError("cannot start the service control manager: " +
                           ProgramStartErrorText(error));
    auto until = std::chrono::steady_clock::now() + kAnswerPatience;
    while (!ManagerAnswers()) {
        if (std::chrono::steady_clock::now() >= until || !IsProcessAlive(started))
            throw MachineError("the service control manager did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void EndServiceManager(const MachineSetupOptions&) {
    std::vector<MachineProcess> managers;
    for (auto& p : ListMachineProcesses())
        if (p.localSystem &&
            NamesEqualNoCase(p.imagePath.substr(p.imagePath.find_last_of('\\') + 1),
                             kManagerProgram))
            managers.push_back(p);
    for (const auto& m : managers) kill(m.key.pid, SIGTERM);
    auto until = std::chrono::steady_clock::now() + kEndPatience;
    for (const auto& m : managers)
        while (IsProcessAlive(m.key) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

const BootStepRegistrar kStartManager(40, "service control manager", StartServiceManager);
const ShutdownStepRegistrar kEndManager(50, "services", EndServiceManager);

}  // namespace
}  // namespace nrv
