// Where `nrvmachine init` installs the files of the build's payload (machine DLLs and programs):
// every file into the system directory under its own name, except the agent, which Windows
// 95/98 keep in the Windows directory as "NrvAlert.exe".
#pragma once

#include <string>

#include "platform/machine/machine.h"

namespace nrv {

// The Windows path that the payload file FILENAME is installed as on a machine with SETTINGS.
std::string InstalledPath(const std::string& fileName, const MachineSettings& settings);

}  // namespace nrv
