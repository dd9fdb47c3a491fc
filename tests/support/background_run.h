// An nrvmachine command (a machine program under `run`, or `listen`) in the background, with
// its streams captured, for end-to-end tests that talk to it while it runs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nrvtest {

class BackgroundRun {
public:
    // Runs `nrvmachine --machine ROOT ARGS...`.
    BackgroundRun(const std::filesystem::path& machineRoot, const std::vector<std::string>& args);
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Its exit code once it has ended within `seconds` of real time, else nullopt.
    std::optional<int> Wait(double seconds);
    void Kill();
    std::string Out() const;
    std::string Err() const;

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::filesystem::path dir_;
};

// Polls `ready` (bounded by `seconds` of real time); true once it holds.
bool WaitUntil(double seconds, const std::function<bool()>& ready);

}  // namespace nrvtest
