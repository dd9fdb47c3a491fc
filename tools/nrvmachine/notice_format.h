// The two forms in which `nrvmachine notices` prints a recorded notice: a line of words for
// people and a JSON object for programs.
#pragma once

#include <cstdint>
#include <string>

#include "peers/notices_store/notice.h"

namespace nrvtool {

// "3  21:30:05.250  SNMP  type 1 (drive failure predicted)  value 0x04000000" (time of day UTC).
std::string NoticeWords(const nrvpeer::Notice& notice);

// One line of JSON, keys in this order: record, time (UTC, milliseconds), timeMicros, channel,
// then type and value ("snmp"), text ("snmp-test"; and "snmp" code 12) or type and argument
// ("dmi"). A text is left out when the caller passed none.
std::string NoticeJson(const nrvpeer::Notice& notice);

// Machine time as "2026-12-22T21:30:05.250Z".
std::string IsoTimeText(std::int64_t micros);

}  // namespace nrvtool
