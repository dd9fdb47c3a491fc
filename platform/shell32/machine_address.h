// Addresses that name the machine itself: the agent addresses its web agent as the local machine
// at port 2301; on the host that agent listens on the loopback port it published.
#pragma once

#include <string>

namespace nrv {

// An http or https address of printable ASCII without blanks, at most 2048 characters.
bool IsWebAddress(const std::string& file);

// `address` with the local machine at port 2301 (localhost, 127.0.0.1 or the computer name)
// turned into the web agent's published loopback port; other addresses as they are.
std::string HostAddress(const std::string& address);

}  // namespace nrv
