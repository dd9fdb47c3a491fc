// An nrvmachine command (a machine program under `run`, or `listen`) in the background, with
// its streams kept, for end-to-end tests that talk to it while it runs.
#pragma once

#include "tests/support/background_program.h"

namespace nrvtest {

class BackgroundRun : public BackgroundProgram {
public:
    // Runs `nrvmachine --machine ROOT ARGS...`.
    BackgroundRun(const std::filesystem::path& machineRoot, const std::vector<std::string>& args)
        : BackgroundProgram(ToolCommand(machineRoot, args), Output::Files) {}
};

}  // namespace nrvtest
