// Init step of a machine made with --web-agent: the web agent's registration, which the alert
// dialog looks for, and its server among the programs started at boot.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "platform/machine/machine_setup.h"
#include "platform/machine/registry_tree.h"
#include "platform/setup/boot_programs.h"

namespace nrvtool {
namespace {

constexpr const char* kSnapins = "SOFTWARE\\Norvel\\Norvel Web Snapin\\";

struct Snapin {
    const char* key;
    const char* path;  // below the agent's address
};
constexpr Snapin kSnapinUrls[] = {{"NrvDfwWebAgent", "/"}, {"NrvDmiWebMgmt", "/DMIAGENT/"}};

void InstallWebAgent(const nrv::MachineSetupOptions&) {
    const nrv::MachineSettings& settings = nrv::Machine::Current().Settings();
    if (!settings.webAgent) return;
    nrv::RegistryChanges changes;
    // A server that takes any free port is registered at the usual one; ShellExecute turns that
    // into the port it published.
    const int port = settings.webAgentPort != 0 ? settings.webAgentPort : nrv::kWebAgentPort;
    const std::string base = "http://localhost:" + std::to_string(port);
    for (const auto& snapin : kSnapinUrls) {
        const std::string url = base + snapin.path;
        changes.SetValue(HKEY_LOCAL_MACHINE, std::string(kSnapins) + snapin.key,
                         {"URL", REG_SZ, nrv::RegistryTextData(url)});
    }
    const nrv::Identity system{"SYSTEM", true, true};
    if (LONG result = nrv::ApplyRegistryChanges(changes, system); result != ERROR_SUCCESS)
        throw nrv::MachineError("cannot register the web agent (error " + std::to_string(result) +
                                ")");
    if (nrv::AddBootProgram("NRVWEBAG.EXE " + std::to_string(settings.webAgentPort)) !=
        ERROR_SUCCESS)
        throw nrv::MachineError("cannot add NRVWEBAG.EXE to the boot programs");
}

const nrv::InitStepRegistrar kWebAgent(61, "web agent", InstallWebAgent);

// True when a program already listens on the loopback port (another machine's web agent, or any
// server): the web agent would fail to bind it.
bool LoopbackPortTaken(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    int yes = 1;
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool taken = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       errno == EADDRINUSE;
    close(probe);
    return taken;
}

// Said at boot, before the boot programs start: the web agent started then would end at once
// with only its own standard error (which a boot program does not have) knowing why.
void CheckWebAgentPort(const nrv::MachineSetupOptions&) {
    const nrv::MachineSettings& settings = nrv::Machine::Current().Settings();
    if (!settings.webAgent || settings.webAgentPort == 0) return;
    if (LoopbackPortTaken(settings.webAgentPort))
        std::cerr << "boot: the web agent's port 127.0.0.1:" << settings.webAgentPort
                  << " is taken by another program; NRVWEBAG.EXE cannot serve on it\n";
}

const nrv::BootStepRegistrar kWebAgentPort(49, "web agent port", CheckWebAgentPort);

}  // namespace
}  // namespace nrvtool
