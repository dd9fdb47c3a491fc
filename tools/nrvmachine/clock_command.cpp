// nrvmachine clock: shows the machine clock, makes it virtual and moves it, so tests can let a
// running agent's timers fall due without waiting.
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>

#include "platform/machine/machine_clock.h"
#include "platform/machine/timer_board.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/notice_format.h"

namespace nrvtool {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
// How long an advance waits for the programs to handle the timers that fell due.
constexpr std::chrono::milliseconds kHandlingPatience{10000};
// Up to the year 2200 from 1970, far from the 64-bit limit of microseconds.
constexpr std::int64_t kMaxSeconds = 7'258'118'400;

// "SECONDS" or "SECONDS.FRACTION" (at most 6 decimals), in microseconds; decimal digits only.
std::int64_t ParseSeconds(const std::string& text, const char* what) {
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    auto digitsOnly = [](const std::string& s) {
        return s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (whole.empty() || !digitsOnly(whole) || !digitsOnly(fraction) || fraction.size() > 6 ||
        (dot != std::string::npos && fraction.empty()))
        throw UsageError(std::string(what) + " must be seconds, as 90 or 0.25, not " + text);
    if (whole.size() > 11 || std::stoll(whole) > kMaxSeconds)
        throw UsageError(std::string(what) + " is too large: " + text);
    std::int64_t micros = std::stoll(whole) * kMicrosPerSecond;
    if (!fraction.empty()) micros += std::stoll(fraction + std::string(6 - fraction.size(), '0'));
    return micros;
}

void Show() {
    const std::int64_t now = nrv::MachineNowMicros();
    std::cout << "mode     " << (nrv::MachineClockIsVirtual() ? "virtual" : "real") << "\n"
              << "time     " << IsoTimeText(now) << " (" << now << " us)\n"
              << "boot     " << IsoTimeText(nrv::MachineBootMicros()) << "\n"
              << "ticks    " << nrv::MachineTickCount() << " ms\n";
}

int RunClock(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("needs show, virtual, advance or real");
    const std::string& what = args[0];
    if (what == "show") {
        if (args.size() != 1) throw UsageError("show takes no arguments");
        Show();
        return 0;
    }
    if (what == "virtual") {
        if (args.size() > 2) throw UsageError("virtual takes at most a start time");
        const std::int64_t start =
            args.size() == 2 ? ParseSeconds(args[1], "START") : nrv::MachineNowMicros();
        nrv::MakeMachineClockVirtual(start);
        Show();
        return 0;
    }
    if (what == "real") {
        if (args.size() != 1) throw UsageError("real takes no arguments");
        nrv::MakeMachineClockReal();
        Show();
        return 0;
    }
    if (what == "advance") {
        if (args.size() != 2) throw UsageError("advance needs SECONDS");
        const std::int64_t step = ParseSeconds(args[1], "SECONDS");
        if (!nrv::MachineClockIsVirtual())
            throw CommandError("the clock is real; make it virtual first (clock virtual)");
        nrv::AdvanceVirtualMicros(step);
        // The programs handle what fell due before the next step of a script.
        if (int busy = nrv::WaitForTimersHandled(nrv::MachineNowMicros(), kHandlingPatience))
            std::cerr << "nrvmachine clock: " << busy << " thread" << (busy == 1 ? "" : "s")
                      << " had not handled the timers that fell due within "
                      << kHandlingPatience.count() / 1000 << " s\n";
        Show();
        return 0;
    }
    throw UsageError("unknown action " + what + " (show, virtual, advance or real)");
}

const CommandRegistrar kClock(
    {"clock", "clock show | virtual [START] | advance SECONDS | real",
     "Shows or drives the machine clock, which every process of the machine reads.\n\n"
     "  show              the clock's mode (real or virtual), machine time (UTC), boot time\n"
     "                    and tick count\n"
     "  virtual [START]   makes the clock virtual: it stands at START (seconds since\n"
     "                    1970-01-01 UTC; the current machine time when left out) until it is\n"
     "                    advanced. The boot time moves to START too, so the tick count\n"
     "                    starts again at 0\n"
     "  advance SECONDS   moves the virtual clock forward (90, 0.25); running programs fire\n"
     "                    the timers that fall due, each once, and the command returns once\n"
     "                    they have handled them (at most 10 s; it says so when one has not)\n"
     "  real              makes a virtual clock real again: it runs on at the machine's\n"
     "                    time scale from where it stands (the boot time stays)\n\n"
     "Each action prints the clock afterwards, as show does.",
     true, false, RunClock,
     "show the machine clock, make it virtual and move it, or make it real again"});

}  // namespace
}  // namespace nrvtool
