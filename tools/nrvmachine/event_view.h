// How `nrvmachine events` shows an event log entry, as the event viewer would
// (platform/advapi32/event_messages.h describes it).
#pragma once

#include <string>

#include "platform/advapi32/event_messages.h"
#include "platform/machine/event_log_store.h"

namespace nrvtool {

using EventView = nrv::EventDescription;
using EventViewer = nrv::EventMessageReader;

// "S-1-5-18" for a binary SID.
std::string SidText(const std::vector<BYTE>& sid);

// The entry as the line of words and its indented message lines, or as one JSON line.
std::string EventWords(const nrv::EventLogEntry& entry, const EventView& view);
std::string EventJson(const nrv::EventLogEntry& entry, const EventView& view);

}  // namespace nrvtool
