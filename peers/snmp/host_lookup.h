// How a trap destination's host becomes the address a trap is sent to: the resolver is asked on
// threads of its own and waited for a bounded time, so a name server that does not answer delays
// a trap by that bound and no more, and the host is named as late.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace snmpagent {

// Turns a host name into an IPv4 address: the system's resolver, or another one in tests.
class HostLookup {
public:
    virtual ~HostLookup() = default;
    // The dotted IPv4 address of `host`, empty when it has none. May wait as long as the name
    // servers make it.
    virtual std::string AddressOf(const std::string& host) = 0;
};

// The system's resolver (getaddrinfo, IPv4).
std::shared_ptr<HostLookup> SystemHostLookup();

// How long a trap waits for its destinations' hosts to be looked up, all together.
constexpr std::chrono::milliseconds kHostLookupLimit{2000};
// How many lookups may be under way at once in the process, late ones included (they go on
// until the resolver gives up, on threads no one waits for).
constexpr int kMaxLookupsUnderWay = 64;

// What looking up a list of hosts found: an address for each host (empty where none), and the
// hosts whose lookup did not end in time (or could not be started), each named once.
struct ResolvedHosts {
    std::vector<std::string> addresses;
    std::vector<std::string> late;
};

// Looks every host up at once and waits for them together, at most `limit`. A host that is an
// IPv4 address already is taken as it is; a host listed twice is looked up once.
ResolvedHosts ResolveHosts(const std::shared_ptr<HostLookup>& lookup,
                           const std::vector<std::string>& hosts, std::chrono::milliseconds limit);

}  // namespace snmpagent
