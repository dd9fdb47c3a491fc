// What boot, info and status say about the machine's ties to the host: where the hardware
// library reads from, and where the event log's copies for the host go.
#pragma once

#include <string>

namespace nrvtool {

// "the hardware description hardware.json" or "this Linux computer (/)".
std::string HardwareSourceWords();

// For a machine made with --journal, where its entries' copies go now ("the host's journal
// (...)", "syslog (...)" or "nowhere: ..."); "no" for a machine without.
std::string JournalWords();

// How many copies went each way so far: "3 to the journal, 1 reached neither"; "" for none.
std::string JournalCountWords();

}  // namespace nrvtool
