// Init step of a machine made with --web-agent: the web agent's registration, which the alert
// dialog looks for, and its server among the programs started at boot.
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
        changes.SetValue(
            HKEY_LOCAL_MACHINE, std::string(kSnapins) + snapin.key,
            {"URL", REG_SZ, std::vector<BYTE>(url.c_str(), url.c_str() + url.size() + 1)});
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

}  // namespace
}  // namespace nrvtool
