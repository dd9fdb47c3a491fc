// Sends one trap to one destination over UDP with net-snmp's library: an SNMPv1 trap
// (enterprise, generic 6, the specific code, the time stamp and the variables), an SNMPv2c
// trap (sysUpTime.0 and snmpTrapOID.0 = enterprise.0.specific first), or an SNMPv2c inform,
// which waits for the receiver's answer within a second, once retried.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "peers/snmp/host_lookup.h"

namespace snmpagent {

enum class TrapVersion { V1, V2c, Inform };

struct TrapVariable {
    std::vector<std::uint32_t> name;
    bool isText = false;
    std::uint32_t gauge = 0;  // when not a text
    std::string text;
};

struct Trap {
    std::vector<std::uint32_t> enterprise;
    std::int32_t generic = 6;
    std::int32_t specific = 0;
    std::uint32_t timeStamp = 0;  // hundredths of a second
    std::vector<TrapVariable> variables;
};

struct TrapDestination {
    std::string community;
    std::string host;  // a host name or address, as TrapConfiguration keeps it
};

// How the destinations' hosts are looked up (host_lookup.h): by whom, for how long at most, and
// who is told of each host whose lookup did not end in time (no trap goes to it).
struct HostResolution {
    std::shared_ptr<HostLookup> lookup = SystemHostLookup();
    std::chrono::milliseconds limit = kHostLookupLimit;
    std::function<void(const std::string& host)> late;  // none: nobody is told
};

// True when the trap left (for an inform: when the receiver answered). A host that does not
// resolve within the lookup's limit, or no receiver, costs at most that limit and the inform's
// wait. A host must be a host name or an IPv4 address (letters, digits, '-' and '.'); any other
// text sends nothing.
bool SendTrap(const Trap& trap, const TrapDestination& to, std::uint16_t port, TrapVersion version,
              const HostResolution& resolution = {});

// Sends the trap to every destination and tells how many it reached (for informs: how many
// answered). The hosts are looked up together first, within the resolution's limit. Informs go
// to up to 256 destinations at once and are waited for together, so destinations that do not
// answer cost one wait and its retry in all, not one each; the sending ends, what is awaited
// dropped, within a tenth of a second of `stop` becoming true.
int SendTrapToAll(const Trap& trap, const std::vector<TrapDestination>& destinations,
                  std::uint16_t port, TrapVersion version, const std::atomic<bool>& stop,
                  const HostResolution& resolution = {});

// "v1", "v2c", "inform"; false for any other text.
bool ParseTrapVersion(const std::string& text, TrapVersion& version);

}  // namespace snmpagent
