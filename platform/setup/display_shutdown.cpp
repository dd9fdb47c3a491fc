// Shut-down step: the displays attached to the machine end with it, asked first, then made to.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/machine/attached_displays.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/process_identity.h"

namespace nrv {
namespace {

constexpr auto kGraceTime = std::chrono::seconds(2);

// Whether every display of DISPLAYS has ended by DEADLINE: not only let go of its registration,
// which it does on its way out, but gone, so that nothing of the machine runs after shut-down.
bool Gone(const std::vector<ProcessKey>& displays, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (std::none_of(displays.begin(), displays.end(), IsProcessAlive)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void EndDisplays(const MachineSetupOptions&) {
    // Each the process that holds its registration's lock (attached_displays.h).
    std::vector<ProcessKey> displays;
    for (pid_t pid : AttachedDisplays()) {
        if (auto start = ProcessStartTicks(pid)) displays.push_back({pid, *start});
        kill(pid, SIGTERM);
    }
    if (Gone(displays, std::chrono::steady_clock::now() + kGraceTime)) return;
    for (const ProcessKey& display : displays)
        if (IsProcessAlive(display)) kill(display.pid, SIGKILL);
}

const ShutdownStepRegistrar kEndDisplays(110, "displays", EndDisplays);

}  // namespace
}  // namespace nrv
