#include "agent/app/command_line.h"

#include <cctype>
#include <string>

std::vector<CommandSwitch> ScanCommandSwitches(LPCSTR commandLine) {
    std::vector<CommandSwitch> switches;
    if (!commandLine) return switches;
    for (const char* p = commandLine; *p; ++p) {
        if (*p != '/' && *p != '-') continue;
        switch (std::toupper(static_cast<unsigned char>(p[1]))) {
            case 'C':
                switches.push_back(CommandSwitch::Close);
                break;
            case 'I':
                switches.push_back(CommandSwitch::Install);
                break;
            case 'L':
                switches.push_back(CommandSwitch::Settings);
                break;
            case 'U':
                switches.push_back(CommandSwitch::Uninstall);
                break;
            default:
                break;
        }
    }
    return switches;
}

bool AsksForPlainProcess(LPCSTR commandLine) {
    std::string upper = commandLine ? commandLine : "";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("/EXE") != std::string::npos;
}
