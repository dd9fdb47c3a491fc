// The WinHelp calls of this process, as the machine without a help viewer recorded them.
#pragma once

#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {
struct HelpCall {
    HWND window;
    std::string file;
    UINT command;
    ULONG_PTR data;
};
// Every WinHelp call of this process, for tests.
std::vector<HelpCall> RecordedHelpCalls();
}  // namespace nrv
