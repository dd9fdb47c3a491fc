// Which Linux machine a simulated machine's NRVHCI.DLL reads: the root folder kept in the
// machine's hardware-linux.json by `nrvmachine init --hardware linux[:ROOT]`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nrv::hwlinux {

constexpr const char* kConfigFileName = "hardware-linux.json";

// What follows "linux" in the --hardware option: none for another option, "/" for "linux".
// Throws std::invalid_argument for "linux:" without a root.
std::optional<std::filesystem::path> ParseLinuxHardwareOption(const std::string& option);

// Checks the root (an existing folder with a sys folder) and writes the machine's config with
// its absolute form. Throws std::runtime_error with the reason.
void WriteLinuxConfig(const std::filesystem::path& machineRoot, const std::filesystem::path& root);

// The root the machine's config names; none when it has no config or it cannot be read.
std::optional<std::filesystem::path> ReadLinuxConfig(const std::filesystem::path& machineRoot);

}  // namespace nrv::hwlinux
