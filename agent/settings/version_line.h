// The version page's line: "Versão", the hardware interface library's file version and the
// date the agent's program file was last written, month-day-year without leading zeros.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

// PLATFORM is the one recorded at start-up: 2 Windows NT (the program in the Windows
// directory's SYSTEM32), otherwise Windows 95/98 (NrvAlert.exe in the Windows directory).
// A missing library or version leaves out the version, a missing program the date.
std::string BuildVersionLine(DWORD platform);
