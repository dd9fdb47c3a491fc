// The machine's table of live processes, kept in the machine database "processes": every machine
// program started on the machine, with its Windows image path. A process that ended leaves the
// table by itself: whoever lists it drops the rows of the dead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/process_identity.h"

namespace nrv {

struct MachineProcess {
    ProcessKey key;         // the leader of its own process group
    std::string imagePath;  // Windows path of the program file
    std::string commandLine;
    std::string user;  // "SYSTEM" for LocalSystem
    bool localSystem = false;
    std::int64_t startedMicros = 0;  // machine time
};

void RecordMachineProcess(const MachineProcess& process);
// The live processes, oldest first.
std::vector<MachineProcess> ListMachineProcesses();
void ForgetMachineProcess(const ProcessKey& key);

}  // namespace nrv
