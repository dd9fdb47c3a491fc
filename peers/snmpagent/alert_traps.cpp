#include "peers/snmpagent/alert_traps.h"

namespace nrvagent {
namespace {

// The alert whose SNMP value is the address of its summary text.
constexpr std::uint32_t kMemoryConfigurationChanged = 12;

}  // namespace

bool TrapOfNotice(const nrvpeer::Notice& notice, AlertTrap& trap) {
    switch (notice.channel) {
        case nrvpeer::NoticeChannel::Snmp:
            trap.specific = static_cast<LONG>(notice.type);
            trap.value =
                notice.type == kMemoryConfigurationChanged ? 0 : static_cast<DWORD>(notice.value);
            break;
        case nrvpeer::NoticeChannel::SnmpTest:
            trap.specific = kTestTrap;
            trap.value = 0;
            break;
        case nrvpeer::NoticeChannel::Dmi:
        case nrvpeer::NoticeChannel::Help:
            return false;
    }
    trap.text = notice.text.value_or("");
    return true;
}

}  // namespace nrvagent
