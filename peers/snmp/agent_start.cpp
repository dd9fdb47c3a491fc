#include <strings.h>

#include <cstring>

#include "peers/snmp/snmp_agent.h"
#include "platform/include/modules.h"
#include "platform/include/registry.h"
#include "platform/include/system_info.h"

namespace snmpagent {
namespace {

DWORD ReadDword(HKEY key, const char* name) {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

std::string ReadText(HKEY key, const char* name) {
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1, type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return buffer;
}

// %SystemRoot% stands for the Windows directory, as the service's own paths write it.
std::string Expand(std::string path) {
    const std::string root = "%SystemRoot%";
    char windows[260] = {};
    GetWindowsDirectory(windows, sizeof windows);
    if (path.size() >= root.size() && strncasecmp(path.c_str(), root.c_str(), root.size()) == 0)
        path = windows + path.substr(root.size());
    return path;
}

std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD length = sizeof name;
        if (RegEnumValue(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD length = sizeof name;
        if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

HKEY OpenParameters(const char* subkey) {
    HKEY key = nullptr;
    std::string path = std::string(kParametersKey) + "\\" + subkey;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Each value of ExtensionAgents names a key under HKEY_LOCAL_MACHINE whose "Pathname" is the DLL.
void LoadExtensionAgents(AgentStart& start) {
    HKEY list = OpenParameters("ExtensionAgents");
    if (!list) return;
    for (const auto& value : ValueNames(list)) {
        HKEY agentKey = nullptr;
        std::string path;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, ReadText(list, value.c_str()).c_str(), 0, KEY_READ,
                         &agentKey) == ERROR_SUCCESS) {
            path = Expand(ReadText(agentKey, "Pathname"));
            RegCloseKey(agentKey);
        }
        HMODULE module = path.empty() ? nullptr : LoadLibrary(path.c_str());
        if (module) {
            start.extensionAgents.push_back(path);
            start.agentModules.push_back(module);
        } else {
            start.failedAgents.push_back(path.empty() ? value : path);
        }
    }
    RegCloseKey(list);
}

// TrapConfiguration holds one key per community, with one value per destination.
void ReadTrapConfiguration(AgentStart& start) {
    HKEY traps = OpenParameters("TrapConfiguration");
    if (!traps) return;
    for (const auto& community : SubkeyNames(traps)) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(traps, community.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        start.trapCommunities.push_back(community);
        for (const auto& value : ValueNames(key)) {
            ++start.trapDestinations;
            std::string host = ReadText(key, value.c_str());
            if (!host.empty()) start.trapTargets.push_back({community, host});
        }
        RegCloseKey(key);
    }
    RegCloseKey(traps);
}

}  // namespace

StandInOptions ReadStandInOptions() {
    StandInOptions options;
    if (HKEY key = OpenParameters("StandIn")) {
        options.stopDelayMs = ReadDword(key, "StopDelay");
        options.hangOnStop = ReadDword(key, "HangOnStop") != 0;
        options.silentNameServer = ReadDword(key, "SilentNameServer") != 0;
        RegCloseKey(key);
    }
    return options;
}

AgentStart StartAgent() {
    AgentStart start;
    LoadExtensionAgents(start);
    ReadTrapConfiguration(start);
    return start;
}

}  // namespace snmpagent
