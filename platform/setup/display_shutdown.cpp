// Shut-down step: the displays attached to the machine end with it, asked first, then made to.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/machine/attached_displays.h"
#include "platform/machine/machine_setup.h"

namespace nrv {
namespace {

constexpr auto kGraceTime = std::chrono::seconds(2);

// Whether every display of PIDS has let go of its registration by DEADLINE.
bool Gone(const std::vector<pid_t>& pids, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto attached = AttachedDisplays();
        bool any = std::any_of(pids.begin(), pids.end(), [&](pid_t p) {
            return std::find(attached.begin(), attached.end(), p) != attached.end();
        });
        if (!any) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void EndDisplays(const MachineSetupOptions&) {
    // Each the process that holds its registration's lock (attached_displays.h).
    auto pids = AttachedDisplays();
    for (pid_t pid : pids) kill(pid, SIGTERM);
    if (Gone(pids, std::chrono::steady_clock::now() + kGraceTime)) return;
    for (pid_t pid : AttachedDisplays())
        if (std::find(pids.begin(), pids.end(), pid) != pids.end()) kill(pid, SIGKILL);
}

const ShutdownStepRegistrar kEndDisplays(110, "displays", EndDisplays);

}  // namespace
}  // namespace nrv
