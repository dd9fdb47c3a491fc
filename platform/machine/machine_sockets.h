// The machine's Unix sockets (window endpoints, named pipes, the peers' own lines): files in
// state/sockets, a directory only the machine's owner may enter (mode 0700). No other user of
// the host can take a name there first or reach a socket in it; machine_peers.h checks each
// peer's credentials as well, a second fence.
//
// A socket is bound through a descriptor of that directory (/proc/self/fd/N/NAME), so its
// address stays short however long the machine's path is, and connected to by its path when that
// fits in an address (through the directory's descriptor when not). A name too long even so is
// refused with ENAMETOOLONG, never cut short.
#pragma once

#include <filesystem>

#include "platform/include/nrv/extensions.h"  // BindMachineSocket, ConnectMachineSocket

namespace nrv {

// The directory of the current machine's sockets: a socket bound there is removed by its
// program through its path below it, which stays right when the process selects another machine.
std::filesystem::path MachineSocketDirectory();

// Removes the sockets no program serves any more (those of programs that ended without
// removing theirs). Returns how many.
int SweepMachineSockets();

}  // namespace nrv
