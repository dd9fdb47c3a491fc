#include "platform/machine/machine_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/machine/machine_clock.h"

namespace nrv {
namespace {

using StepTable = std::multimap<int, std::pair<const char*, MachineStep>>;

StepTable& InitSteps() {
    static StepTable steps;
    return steps;
}

StepTable& BootSteps() {
    static StepTable steps;
    return steps;
}

StepTable& ShutdownSteps() {
    static StepTable steps;
    return steps;
}

// Present from a boot to the next shut-down.
std::filesystem::path BootedMarkPath() {
    return Machine::Current().StateDir() / "booted";
}

void RunSteps(const StepTable& steps, const MachineSetupOptions& options) {
    for (const auto& [order, step] : steps) step.second(options);
}

// Boot records the machine time that hardware timelines count from before anything starts.
const BootStepRegistrar kMarkBoot(0, "boot time",
                                  [](const MachineSetupOptions&) { MarkMachineBoot(); });

}  // namespace

InitStepRegistrar::InitStepRegistrar(int order, const char* name, MachineStep step) {
    InitSteps().emplace(order, std::make_pair(name, step));
}

BootStepRegistrar::BootStepRegistrar(int order, const char* name, MachineStep step) {
    BootSteps().emplace(order, std::make_pair(name, step));
}

ShutdownStepRegistrar::ShutdownStepRegistrar(int order, const char* name, MachineStep step) {
    ShutdownSteps().emplace(order, std::make_pair(name, step));
}

void InitializeMachine(const std::filesystem::path& dir, const MachineSettings& settings,
                       const MachineSetupOptions& options) {
    // What the directory held before, so that a failed init takes back only what it made.
    std::error_code ec;
    const bool existed = std::filesystem::exists(dir, ec);
    std::set<std::filesystem::path> before;
    if (existed)
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            before.insert(entry.path());
    try {
        Machine::Create(dir, settings);
        Machine::Use(dir);
        RunSteps(InitSteps(), options);
    } catch (...) {
        if (!existed) {
            std::filesystem::remove_all(dir, ec);
        } else {
            std::vector<std::filesystem::path> made;
            for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
                if (!before.count(entry.path())) made.push_back(entry.path());
            for (const auto& path : made) std::filesystem::remove_all(path, ec);
        }
        throw;
    }
}

bool BootMachine(const MachineSetupOptions& options) {
    // Made only if missing, so of two boots at once one boots and the other finds it booted.
    const int fd = open(BootedMarkPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        std::string why = "cannot mark the machine booted: ";
        why += std::strerror(errno);
        throw MachineError(why);
    }
    close(fd);
    try {
        RunSteps(BootSteps(), options);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(BootedMarkPath(), ec);
        throw;
    }
    return true;
}

bool MachineIsBooted() {
    std::error_code ec;
    return std::filesystem::exists(BootedMarkPath(), ec);
}

void ShutdownMachine() {
    RunSteps(ShutdownSteps(), {});
    std::error_code ec;
    std::filesystem::remove(BootedMarkPath(), ec);
    // A machine switched off keeps no stopped clock: its next boot runs on real time.
    MakeMachineClockReal();
}

std::filesystem::path PayloadDirectory() {
    const char* env = std::getenv("NRV_PAYLOAD_DIR");
    if (env && *env) return env;
    return NRV_PAYLOAD_DIR;
}

}  // namespace nrv
