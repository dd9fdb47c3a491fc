// Init step: the payload's files into the machine, by hard link where the payload and the
// machine share a file system, else by copy.
#include "platform/setup/machine_install.h"

#include <cstdlib>
#include "platform/base/case_fold.h"

#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"

namespace nrv {
namespace {

constexpr const char* kAgentFile = "NRVALERT.EXE";
constexpr const char* kSnmpAgentFile = "SNMP.EXE";

void Install(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
    std::filesystem::create_hard_link(from, to, ec);
    if (!ec) return;
    // copy_file keeps the permissions, and so the executable bits.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) throw MachineError("cannot install " + from.string() + ": " + ec.message());
}

void InstallFolder(const std::filesystem::path& payload) {
    std::error_code ec;
    if (!std::filesystem::is_directory(payload, ec))
        throw MachineError("no payload folder at " + payload.string() +
                           " (build the project first)");
    const auto& settings = Machine::Current().Settings();
    for (const auto& entry : std::filesystem::directory_iterator(payload, ec)) {
        std::error_code kindError;
        if (!entry.is_regular_file(kindError)) continue;
        std::filesystem::path target;
        const std::string windowsPath = InstalledPath(entry.path().filename().string(), settings);
        if (ResolveWindowsPath(windowsPath, target) != ERROR_SUCCESS)
            throw MachineError("cannot install to " + windowsPath);
        // A link in the payload installs what it points to, never the link.
        std::error_code linkError;
        const auto from = std::filesystem::canonical(entry.path(), linkError);
        if (linkError)
            throw MachineError("cannot install " + entry.path().string() + ": " +
                               linkError.message());
        Install(from, target);
    }
    if (ec)
        throw MachineError("cannot read the payload folder " + payload.string() + ": " +
                           ec.message());
}

void InstallPayload(const MachineSetupOptions&) {
    InstallFolder(PayloadDirectory());
    // The tests' own programs and DLLs, for the machines the tests make.
    const char* tests = std::getenv("NRV_TEST_PAYLOAD_DIR");
    if (tests && *tests) InstallFolder(tests);
}

const InitStepRegistrar kInstall(20, "payload", InstallPayload);

}  // namespace

std::string InstalledPath(const std::string& fileName, const MachineSettings& settings) {
    if (NamesEqualNoCase(fileName, kAgentFile) && !IsNtKind(settings.platform))
        return JoinWindowsPath(settings.windowsDirectory, "NrvAlert.exe");
    if (NamesEqualNoCase(fileName, kAgentFile))
        return JoinWindowsPath(settings.systemDirectory, kAgentFile);
    // The SNMP agent of Windows 95/98 is a program of the Windows directory.
    if (NamesEqualNoCase(fileName, kSnmpAgentFile) && !IsNtKind(settings.platform))
        return JoinWindowsPath(settings.windowsDirectory, kSnmpAgentFile);
    return JoinWindowsPath(settings.systemDirectory, fileName);
}

}  // namespace nrv
