// One call the agent made into an outside component (SNMP notice, test trap, DMI event, help
// request), as the stand-ins record it in the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nrvpeer {

enum class NoticeChannel {
    Snmp,      // "SnmpExtensionNotify": type and SNMP value
    SnmpTest,  // "NrvGenericTrap": text only
    Dmi,       // "SendDmiEvent": type and argument
    Help,  // a help request to the help broker's pipe: command (type), data (value), file (text)
};

struct Notice {
    std::int64_t record = 0;      // position in the machine's record, from 1; set by the store
    std::int64_t timeMicros = 0;  // machine time of the call
    NoticeChannel channel = NoticeChannel::Snmp;
    std::uint32_t type = 0;   // AlertType; 0 for the test trap
    std::uint64_t value = 0;  // SNMP value (pointer-sized) or DMI argument; 0 for the test trap
    std::optional<std::string> text;  // UTF-8; the summary of code 12 and the test trap's text
};

// "snmp", "snmp-test", "dmi", "help": the names the record and the JSON output use.
const char* NoticeChannelName(NoticeChannel channel);
bool ParseNoticeChannel(const std::string& name, NoticeChannel& channel);

}  // namespace nrvpeer
