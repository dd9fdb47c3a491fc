// nrvmachine ps: the machine's live processes.
#include <chrono>
#include <cstdio>
#include <iostream>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/machine/process_table.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

// Machine time in the machine's time zone, "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText(std::int64_t micros) {
    using namespace std::chrono;
    int offset = nrv::Machine::Current().Settings().utcOffsetMinutes;
    sys_seconds t{duration_cast<seconds>(microseconds(micros) + minutes(offset))};
    auto day = floor<days>(t);
    year_month_day date{day};
    hh_mm_ss<seconds> time{t - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

int RunPs(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("takes no arguments");
    char header[128];
    std::snprintf(header, sizeof header, "%-8s %-19s  %-12s %s\n", "PID", "STARTED", "USER",
                  "IMAGE");
    std::cout << header;
    for (const auto& p : nrv::ListMachineProcesses()) {
        char line[64];
        std::snprintf(line, sizeof line, "%-8d %-19s  ", p.key.pid,
                      LocalTimeText(p.startedMicros).c_str());
        std::string user = nrv::Cp1252ToUtf8(p.user);
        if (user.size() < 12) user.resize(12, ' ');
        std::cout << line << user << " " << nrv::Cp1252ToUtf8(p.imagePath) << "\n";
    }
    return 0;
}

const CommandRegistrar kPs({"ps", "ps",
                            "Lists the machine's live processes: pid, start time (machine time),\n"
                            "user (SYSTEM for services) and Windows image path.",
                            true, false, RunPs, "the machine's live processes"});

}  // namespace
}  // namespace nrvtool
