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

namespace {

// The word EXE after a slash (the plain process) or a dash (no switch: the service start goes
// on): not an unknown switch either way.
bool StartsWithExeWord(const char* p) {
    return std::toupper(static_cast<unsigned char>(p[1])) == 'E' &&
           std::toupper(static_cast<unsigned char>(p[2])) == 'X' &&
           std::toupper(static_cast<unsigned char>(p[3])) == 'E';
}

}  // namespace

std::vector<std::string> ScanUnknownSwitches(LPCSTR commandLine) {
    std::vector<std::string> unknown;
    if (!commandLine) return unknown;
    for (const char* p = commandLine; *p; ++p) {
        if (*p != '/' && *p != '-') continue;
        if (StartsWithExeWord(p)) {
            p += 3;
            continue;
        }
        const char next = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
        if (next == 'C' || next == 'I' || next == 'L' || next == 'U') continue;
        unknown.push_back(std::string(1, *p) + (p[1] ? std::string(1, p[1]) : ""));
    }
    return unknown;
}

bool AsksForPlainProcess(LPCSTR commandLine) {
    std::string upper = commandLine ? commandLine : "";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("/EXE") != std::string::npos;
}
