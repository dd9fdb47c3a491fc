// The agent's command-line switches: every "/" or "-" followed by a letter selects an action,
// left to right, each time it appears.
#pragma once

#include <string>
#include <vector>

#include "platform/include/wintypes.h"

enum class CommandSwitch { Close, Install, Settings, Uninstall };

// The switches of a command line, in order. Letters that select no action are passed over.
std::vector<CommandSwitch> ScanCommandSwitches(LPCSTR commandLine);

// What looks like a switch but selects nothing: "/" or "-" and the character after it, except the
// word EXE in any letter case after either, in order.
std::vector<std::string> ScanUnknownSwitches(LPCSTR commandLine);

// Whether "/EXE" (in any letter case) stands in the command line: the plain-process start on NT.
bool AsksForPlainProcess(LPCSTR commandLine);
