// Who may speak to the machine's processes over their sockets (window endpoints, named pipes):
// only processes of the machine's owner, the user who owns its directory, and root. The sockets
// live in a directory only the owner may enter (machine_sockets.h); each message and connection
// is checked against its sender's credentials as the kernel gives them as well, so a socket
// that is reached all the same (a directory opened to others by hand) still hears no stranger.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace nrv {

// The machine's owner: the user who owns its directory.
uid_t MachineOwner();

// True when a process running as `uid` is one of the machine's: its owner, root, or the user
// this process runs as.
bool IsMachinePeer(uid_t uid);

// The user at the other end of a connected Unix socket (SO_PEERCRED), checked as above; false
// also when the credentials cannot be read.
bool IsMachinePeerSocket(int fd);

// Asks the kernel to attach its sender's credentials to each datagram `fd` receives.
void ReceiveSenderCredentials(int fd);

// Receives one datagram into `buffer` as recv does (the size, or -1 with errno), and tells
// whether it came from a machine peer (credentials attached and checked).
ssize_t ReceiveFromPeer(int fd, void* buffer, std::size_t size, bool& fromPeer);

}  // namespace nrv
