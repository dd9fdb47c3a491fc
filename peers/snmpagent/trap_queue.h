// The extension agent's side of trap delivery. In the process that raises alerts, each notice
// recorded wakes the SNMP agent through the named event; in the SNMP agent, SnmpExtensionTrap
// hands over the notices recorded since the agent took the extension up, one trap at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "peers/snmpagent/alert_traps.h"
#include "platform/include/wintypes.h"

namespace nrvagent {

// "NRVAGENT Trap Pending": auto-reset, made by the SNMP agent's copy of the extension.
inline constexpr const char* kTrapEventName = "NRVAGENT Trap Pending";

// Wakes the SNMP agent, if one took the extension up; nothing otherwise.
void SignalTrapPending();

class TrapQueue {
public:
    // Starts after the notices recorded so far; returns the event to wait on (null on failure).
    HANDLE Start();
    // Closes the event; the queue is as before its Start.
    void Stop();
    // The next trap, or false when there is none.
    bool Next(AlertTrap& trap);

private:
    std::int64_t lastRecord_ = 0;
    HANDLE event_ = nullptr;
};

}  // namespace nrvagent
