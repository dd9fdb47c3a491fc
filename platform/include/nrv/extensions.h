// Platform extensions: the few calls this layer offers beyond Windows' own, each for a need that a
// Windows program would meet through the system itself. They live in namespace nrv so that no one
// takes them for Windows API; docs/architecture.md lists them.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

// Who a process runs as: the machine's logged-on user, administrator or not, or LocalSystem.
struct Identity {
    std::string user;
    bool admin = false;
    bool localSystem = false;
    bool MayWriteMachineKeys() const { return admin || localSystem; }
};

// Who created the event or mutex that OBJECT refers to: the user, and whether an administrator
// or LocalSystem. Lets a caller trust a name only when someone entitled made it (Windows would
// answer through the object's owner in its security descriptor).
BOOL GetKernelObjectCreator(HANDLE object, Identity* creator);

// Who the calling process runs as. Throws std::runtime_error when no machine is selected or it
// cannot be read.
Identity CurrentProcessIdentity();

// The directory of the machine the process runs on: the stand-ins of components that live outside
// Windows (the hardware, the peers' records) keep their files there, beside the C: drive. Throws
// std::runtime_error when no machine is selected or it cannot be read.
std::string MachineDirectory();

// The machine's Unix sockets, for the programs of the machine that talk to each other without
// Windows' own means (the stand-ins of outside components): each is a file named NAME in a
// directory of the machine that only its owner may enter, so no other user of the host can take
// the name first or reach the socket. Its address stays short however long the machine's path
// is; a NAME too long even so is refused (ENAMETOOLONG), never cut short.
// BindMachineSocket binds the Unix socket FD to NAME, replacing a socket left there by a program
// that has ended (one still served gives EADDRINUSE); ConnectMachineSocket connects FD to NAME
// (ENOENT or ECONNREFUSED when no program serves it). Each returns 0, or -1 with errno.
int BindMachineSocket(int fd, const std::string& name);
int ConnectMachineSocket(int fd, const std::string& name);

// The loopback port the machine's web agent serves its pages on, published by the web agent when
// it starts listening: the agent's pages are addressed at port 2301, which tests running many
// machines at once cannot all have. 0 when no web agent has published a port (or it is gone).
int MachineWebAgentPort();
// Publishes `port` for this machine (0 withdraws it). Returns false when it cannot be written.
bool PublishMachineWebAgentPort(int port);

// The machine clock in microseconds since 1970 (real time at the machine's scale, or the virtual
// clock), and the time of the machine's last boot on the same clock.
std::int64_t MachineNowMicros();
std::int64_t MachineBootMicros();

// Texts in the system code page (Windows-1252) to and from UTF-8, for the edges that face Linux.
// Characters without a Windows-1252 form become '?'; the two-argument form returns false when any
// did.
std::string Cp1252ToUtf8(const std::string& text);
bool Utf8ToCp1252(const std::string& utf8, std::string& out);
std::string Utf8ToCp1252(const std::string& utf8);

// The C runtime's time functions on the machine clock (the host's C library would read the
// host's clock).
// The C library's time functions on the machine clock and in the machine's time zone
// (MachineSettings::utcOffsetMinutes, no daylight saving). Like the 32-bit C runtime the agent
// was written for, they cover 1970-01-01 00:00:00 to 2038-01-19 03:14:07 UTC: MachineMktime gives
// -1 outside it, MachineLocaltime and MachineGmtime give nullptr. The two share one buffer per
// thread, as the C library's do.
constexpr std::time_t kMachineTimeMax = 0x7FFFFFFF;

std::time_t MachineTime(std::time_t* out);
std::time_t MachineMktime(std::tm* localTime);
std::tm* MachineLocaltime(const std::time_t* t);
std::tm* MachineGmtime(const std::time_t* t);

}  // namespace nrv
