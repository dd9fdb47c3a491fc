// Init step: the SNMP agent of a fresh installation. Every kind keeps its parameters under
// Services\SNMP\Parameters (ExtensionAgents, TrapConfiguration); on Windows NT the agent is the
// automatic service "SNMP", on Windows 95/98 the program SNMP.EXE of the Windows directory,
// started at boot. --snmp-extension adds the maker's extension "QLTAgent" (NRVAGENT.DLL). The
// trap port is the machine's: the services file names it ("snmp-trap N/udp", --trap-port), and
// Parameters\TrapVersion says how traps go (--trap-version); Parameters\AlertmanagerURLs where
// alerts are pushed too (--alertmanager).
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/base/codepage.h"
#include "platform/include/winsvc.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/paths.h"
#include "platform/machine/registry_tree.h"
#include "platform/setup/boot_programs.h"

namespace nrvtool {
namespace {

constexpr const char* kSnmpKey = "System\\CurrentControlSet\\Services\\SNMP";
constexpr const char* kExtensionKey = "SOFTWARE\\Norvel\\QLTAgent\\CurrentVersion";

// A string value from a UTF-8 text.
nrv::RegistryValue Text(const char* name, DWORD type, const std::string& text) {
    return {name, type, nrv::RegistryTextData(text)};
}

nrv::RegistryValue Dword(const char* name, DWORD v) {
    nrv::RegistryValue value{name, REG_DWORD, std::vector<BYTE>(4)};
    std::memcpy(value.data.data(), &v, 4);
    return value;
}

// The machine's services file, as Windows keeps it in System32\drivers\etc.
void WriteServicesFile(const nrv::MachineSettings& settings, int trapPort) {
    std::filesystem::path file;
    const std::string windowsPath =
        nrv::JoinWindowsPath(settings.systemDirectory, "drivers\\etc\\services");
    if (nrv::ResolveWindowsPath(windowsPath, file) != ERROR_SUCCESS)
        throw nrv::MachineError("cannot make " + windowsPath);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "# Services of this machine: name, port/protocol, aliases.\r\n"
        << "snmp        161/udp\r\n"
        << "snmp-trap   " << trapPort << "/udp    snmptrap\r\n";
    if (!out.flush()) throw nrv::MachineError("cannot write " + windowsPath);
}

void InstallSnmpAgent(const nrv::MachineSetupOptions& options) {
    const auto& settings = nrv::Machine::Current().Settings();
    const std::string key = kSnmpKey;
    nrv::RegistryChanges changes;
    changes.CreateKey(HKEY_LOCAL_MACHINE, key + "\\Parameters\\ExtensionAgents");
    changes.CreateKey(HKEY_LOCAL_MACHINE, key + "\\Parameters\\TrapConfiguration");
    changes.SetValue(HKEY_LOCAL_MACHINE, key + "\\Parameters",
                     Text("TrapVersion", REG_SZ, options.trapVersion));
    if (!options.alertmanagers.empty())
        changes.SetValue(HKEY_LOCAL_MACHINE, key + "\\Parameters",
                         Text("AlertmanagerURLs", REG_SZ, options.alertmanagers));
    if (nrv::IsNtKind(settings.platform)) {
        changes.SetValue(HKEY_LOCAL_MACHINE, key, Dword("Type", SERVICE_WIN32_OWN_PROCESS));
        changes.SetValue(HKEY_LOCAL_MACHINE, key, Dword("Start", SERVICE_AUTO_START));
        changes.SetValue(HKEY_LOCAL_MACHINE, key, Dword("ErrorControl", SERVICE_ERROR_NORMAL));
        changes.SetValue(HKEY_LOCAL_MACHINE, key,
                         Text("ImagePath", REG_EXPAND_SZ, "%SystemRoot%\\System32\\snmp.exe"));
        changes.SetValue(HKEY_LOCAL_MACHINE, key, Text("DisplayName", REG_SZ, "Serviço SNMP"));
        changes.SetValue(HKEY_LOCAL_MACHINE, key, Text("ObjectName", REG_SZ, "LocalSystem"));
        changes.SetValue(
            HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\EventLog\\System\\SNMP",
            Text("EventMessageFile", REG_EXPAND_SZ, "%SystemRoot%\\System32\\snmp.exe"));
    }
    if (options.snmpExtension) {
        changes.SetValue(HKEY_LOCAL_MACHINE, key + "\\Parameters\\ExtensionAgents",
                         Text("QLTAgent", REG_SZ, kExtensionKey));
        changes.SetValue(HKEY_LOCAL_MACHINE, kExtensionKey,
                         Text("Pathname", REG_EXPAND_SZ,
                              nrv::Cp1252ToUtf8(
                                  nrv::JoinWindowsPath(settings.systemDirectory, "NRVAGENT.DLL"))));
    }
    nrv::Identity system{"SYSTEM", true, true};
    if (nrv::ApplyRegistryChanges(changes, system) != ERROR_SUCCESS)
        throw nrv::MachineError("cannot enter the SNMP agent in the registry");
    WriteServicesFile(settings, options.trapPort);
    if (!nrv::IsNtKind(settings.platform) && nrv::AddBootProgram("SNMP.EXE") != ERROR_SUCCESS)
        throw nrv::MachineError("cannot add SNMP.EXE to the boot programs");
}

const nrv::InitStepRegistrar kSnmpAgent(61, "SNMP agent", InstallSnmpAgent);

}  // namespace
}  // namespace nrvtool
