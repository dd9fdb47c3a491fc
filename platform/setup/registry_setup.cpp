// The init step that gives a new machine the registry of a fresh installation.
#include <string>

#include "platform/base/codepage.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/registry_tree.h"

namespace nrv {
namespace {

// Which kinds of machine an entry is for.
constexpr unsigned Kind(PlatformKind kind) {
    return 1u << static_cast<unsigned>(kind);
}
constexpr unsigned kWin9x = Kind(PlatformKind::Win95) | Kind(PlatformKind::Win98);
constexpr unsigned kNt =
    Kind(PlatformKind::Nt351) | Kind(PlatformKind::Nt4) | Kind(PlatformKind::Win2000);
constexpr unsigned kEvery = kWin9x | kNt;

// A key, or a REG_SZ value when `name` is set. "<user>", "<windir>" and "<computer>" in a path or
// data stand for the machine's user, Windows directory and computer name.
struct SeedEntry {
    unsigned kinds;
    HKEY root;
    const char* path;
    const char* name;
    const char* data;
};

const SeedEntry kFreshInstallation[] = {
    {kEvery, HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", nullptr, nullptr},
    {kEvery, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", nullptr,
     nullptr},
    {kEvery, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
     "C:\\Program Files"},
    {kWin9x, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "SystemRoot",
     "<windir>"},
    {Kind(PlatformKind::Win95), HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
     "VersionNumber", "4.00.950"},
    {Kind(PlatformKind::Win98), HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
     "VersionNumber", "4.10.1998"},
    {Kind(PlatformKind::Nt351), HKEY_LOCAL_MACHINE,
     "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion", "3.51"},
    {Kind(PlatformKind::Nt4), HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
     "CurrentVersion", "4.0"},
    {Kind(PlatformKind::Win2000), HKEY_LOCAL_MACHINE,
     "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion", "5.0"},
    {kNt, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot",
     "<windir>"},
    {kEvery, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
     "ComputerName", "<computer>"},
    {kEvery, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services", nullptr, nullptr},
    {kNt, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application", nullptr,
     nullptr},
    {kNt, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\EventLog\\System", nullptr,
     nullptr},
    {kNt, HKEY_LOCAL_MACHINE,
     "SYSTEM\\CurrentControlSet\\Services\\EventLog\\System\\Service Control Manager",
     "EventMessageFile", "%SystemRoot%\\System32\\netevent.dll"},
    {kEvery, HKEY_USERS, ".DEFAULT\\Software", nullptr, nullptr},
    {kEvery, HKEY_USERS, "<user>\\Software", nullptr, nullptr},
};

std::string Expand(const char* text, const MachineSettings& settings) {
    std::string out(text);
    const std::pair<const char*, const std::string*> fields[] = {
        {"<user>", &settings.user},
        {"<windir>", &settings.windowsDirectory},
        {"<computer>", &settings.computerName}};
    for (const auto& [placeholder, value] : fields) {
        std::string p(placeholder);
        for (auto at = out.find(p); at != std::string::npos; at = out.find(p, at + value->size()))
            out.replace(at, p.size(), *value);
    }
    return out;
}

void SeedRegistry(const MachineSetupOptions&) {
    const MachineSettings& settings = Machine::Current().Settings();
    RegistryChanges changes;
    for (const auto& entry : kFreshInstallation) {
        if (!(entry.kinds & Kind(settings.platform))) continue;
        // The settings are Windows-1252 texts; the registry's names and texts are Unicode.
        std::string path = Cp1252ToUtf8(Expand(entry.path, settings));
        if (!entry.name) {
            changes.CreateKey(entry.root, path);
            continue;
        }
        changes.SetValue(
            entry.root, path,
            {entry.name, REG_SZ, RegistryTextData(Cp1252ToUtf8(Expand(entry.data, settings)))});
    }
    // The installation writes as the system, whoever the machine's user is.
    Identity system{"SYSTEM", true, true};
    LONG result = ApplyRegistryChanges(changes, system);
    if (result != ERROR_SUCCESS)
        throw MachineError("cannot create the registry (error " + std::to_string(result) + ")");
}

const InitStepRegistrar kSeedRegistry(10, "registry", SeedRegistry);

}  // namespace
}  // namespace nrv
