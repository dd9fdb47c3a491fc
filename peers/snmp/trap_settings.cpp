// The trap port from the machine's services file, as Windows' SNMP agent finds "snmp-trap",
// and the trap version from the agent's parameters.
#include <sstream>

#include "peers/snmp/snmp_agent.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/registry.h"
#include "platform/include/system_info.h"

namespace snmpagent {
namespace {

constexpr DWORD kServicesFileLimit = 64 * 1024;

std::string ServicesFileText() {
    char system[260] = {};
    GetSystemDirectory(system, sizeof system);
    const std::string path = std::string(system) + "\\drivers\\etc\\services";
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text(kServicesFileLimit, '\0');
    DWORD read = 0;
    if (!ReadFile(file, text.data(), kServicesFileLimit, &read, nullptr)) read = 0;
    CloseHandle(file);
    text.resize(read);
    return text;
}

// "snmp-trap   162/udp   snmptrap   # comment"
std::uint16_t TrapPortOf(const std::string& services, std::uint16_t otherwise) {
    std::istringstream lines(services);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name, portAndProtocol;
        if (!(words >> name >> portAndProtocol) || name != "snmp-trap") continue;
        auto slash = portAndProtocol.find('/');
        if (slash == std::string::npos || portAndProtocol.substr(slash + 1) != "udp") continue;
        try {
            unsigned long port = std::stoul(portAndProtocol.substr(0, slash));
            if (port >= 1 && port <= 65535) return static_cast<std::uint16_t>(port);
        } catch (...) {
        }
    }
    return otherwise;
}

TrapVersion VersionOfParameters(TrapVersion otherwise) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kParametersKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return otherwise;
    char text[16] = {};
    DWORD size = sizeof text - 1, type = 0;
    TrapVersion version = otherwise;
    if (RegQueryValueEx(key, "TrapVersion", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
        ParseTrapVersion(text, version);
    RegCloseKey(key);
    return version;
}

}  // namespace

TrapSettings ReadTrapSettings() {
    TrapSettings settings;
    settings.port = TrapPortOf(ServicesFileText(), settings.port);
    settings.version = VersionOfParameters(settings.version);
    return settings;
}

}  // namespace snmpagent
