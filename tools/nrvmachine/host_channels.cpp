#include "tools/nrvmachine/host_channels.h"

#include "peers/hwlinux/reader/linux_config.h"
#include "platform/advapi32/event_journal.h"
#include "platform/machine/event_log_store.h"
#include "platform/machine/machine.h"

namespace nrvtool {

std::string HardwareSourceWords() {
    const nrv::Machine& m = nrv::Machine::Current();
    auto root = nrv::hwlinux::ReadLinuxConfig(m.Root());
    if (!root) return "the hardware description hardware.json (nrvmachine hw changes it)";
    const std::string where = root->string() == "/" ? "this Linux computer (/, smartctl)"
                                                    : "the Linux files under " + root->string();
    return where + ", read by the Linux hardware library (nrvmachine hw show)";
}

std::string JournalWords() {
    if (!nrv::Machine::Current().Settings().journal) return "no";
    return "event log entries also to " + nrv::JournalRouteWords(nrv::FindJournalRoute());
}

std::string JournalCountWords() {
    if (!nrv::Machine::Current().Settings().journal) return "";
    std::string words;
    for (const auto& [route, count] : nrv::JournalCopyCounts()) {
        if (!words.empty()) words += ", ";
        words += std::to_string(count) + (route == "journal"  ? " to the journal"
                                          : route == "syslog" ? " to syslog"
                                                              : " reached neither");
    }
    return words;
}

}  // namespace nrvtool
