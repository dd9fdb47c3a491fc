// The trap port from the machine's services file, as Windows' SNMP agent finds "snmp-trap",
// and the trap version from the agent's parameters.
#include <cstring>
#include <filesystem>
#include <sstream>

#include "peers/snmp/snmp_agent.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/extensions.h"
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

// A text value of the agent's parameters; "" when there is none.
std::string ParameterText(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kParametersKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    std::string text(4096, '\0');
    DWORD size = static_cast<DWORD>(text.size() - 1), type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        size = 0;
    RegCloseKey(key);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::shared_ptr<AlertPusher> AlertmanagerPusher() {
    const auto urls = SplitAlertmanagerUrls(ParameterText("AlertmanagerURLs"));
    if (urls.empty()) return nullptr;
    char computer[64] = {};
    DWORD size = sizeof computer;
    if (!GetComputerName(computer, &size)) computer[0] = 0;
    const std::string machine = std::filesystem::path(nrv::MachineDirectory()).filename().string();
    return std::make_shared<AlertPusher>(urls, machine, nrv::Cp1252ToUtf8(computer));
}

}  // namespace

TrapSettings ReadTrapSettings() {
    TrapSettings settings;
    settings.port = TrapPortOf(ServicesFileText(), settings.port);
    ParseTrapVersion(ParameterText("TrapVersion"), settings.version);
    settings.pusher = AlertmanagerPusher();
    return settings;
}

}  // namespace snmpagent
