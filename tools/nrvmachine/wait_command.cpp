// nrvmachine wait: waits until a program of the machine is ready for what a script does next:
// its window made and its thread taking messages (it answers one sent to it), so the timers it
// set while starting are there before the clock moves.
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/base/codepage.h"
#include "platform/include/user_messages.h"
#include "platform/machine/desktop_db.h"
#include "platform/user32/windows/message_delivery.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

constexpr const char* kAgentWindow = "NRVAlert";  // the agent's monitor window
constexpr unsigned long long kDefaultTimeoutSeconds = 30;
constexpr auto kLookAgain = std::chrono::milliseconds(20);

// A window of that title (or class) whose thread answers a message sent to it.
bool Answers(const std::string& cp1252) {
    for (const auto& w : nrv::desktop::TopLevelWindows()) {
        if (w.title != cp1252 && w.className != cp1252) continue;
        LRESULT result = 0;
        if (nrv::SendToTopLevel(w, WM_NULL, 0, 0, &result) == nrv::Delivery::Done) return true;
    }
    return false;
}

int RunWait(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    unsigned long long timeout = kDefaultTimeoutSeconds;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--timeout")
            timeout = ParseNumber(TakeValue(args, i), "--timeout");
        else if (args[i].rfind("--", 0) == 0)
            throw UsageError("unknown option " + args[i]);
        else
            positional.push_back(args[i]);
    }
    std::string name;
    if (positional.size() == 1 && positional[0] == "agent")
        name = kAgentWindow;
    else if (positional.size() == 2 && positional[0] == "window")
        name = positional[1];
    else
        throw UsageError("needs agent, or window TITLE");
    if (timeout == 0 || timeout > 3600) throw UsageError("--timeout must be 1 to 3600 seconds");
    const std::string cp1252 = nrv::Utf8ToCp1252(name);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    while (!Answers(cp1252)) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw CommandError("no window \"" + name + "\" answered within " +
                               std::to_string(timeout) + " s");
        std::this_thread::sleep_for(kLookAgain);
    }
    std::cout << "ready: \"" << name << "\"\n";
    return 0;
}

const CommandRegistrar kWait(
    {"wait", "wait agent | window TITLE [--timeout SECONDS]",
     "Waits until a program of the machine is ready: a top-level window of that\n"
     "title (or class) is there and its thread answers a message sent to it, so\n"
     "it has finished starting and takes messages (the timers it set are set).\n"
     "`agent` is the agent's monitor window (\"NRVAlert\"). A script runs it after\n"
     "`run NRVALERT.EXE /EXE &` and before it moves the clock.\n\n"
     "  --timeout SECONDS   how long to wait (30 by default); then it fails\n\n"
     "Exit code: 0 when ready, 1 after the time-out.",
     true, false, RunWait, "wait until the agent (or a window's program) is ready"});

}  // namespace
}  // namespace nrvtool
