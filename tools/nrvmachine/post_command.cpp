// nrvmachine post: broadcasts a window message to every top-level window, as another program would.
#include <iostream>

#include "platform/user32/windows/broadcast.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/message_names.h"

namespace nrvtool {
namespace {

int RunPost(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    bool send = false;
    for (const auto& a : args) {
        if (a == "--send")
            send = true;
        else if (a.size() > 2 && a.rfind("--", 0) == 0)
            throw UsageError("unknown option " + a);
        else
            positional.push_back(a);
    }
    if (positional.size() != 3) throw UsageError("needs NAME|NUMBER WPARAM LPARAM");
    UINT message = MessageFromArgument(positional[0]);
    auto wParam = static_cast<WPARAM>(ParseNumber(positional[1], "WPARAM"));
    auto lParam = static_cast<LPARAM>(ParseNumber(positional[2], "LPARAM"));
    nrv::BroadcastOutcome outcome = send ? nrv::BroadcastSend(message, wParam, lParam)
                                         : nrv::BroadcastPost(message, wParam, lParam);
    std::cout << (send ? "sent " : "posted ") << DescribeMessage(message)
              << " wParam=" << positional[1] << " lParam=" << positional[2] << " to "
              << outcome.reached << " window" << (outcome.reached == 1 ? "" : "s");
    if (outcome.timedOut) std::cout << " (" << outcome.timedOut << " not answering)";
    std::cout << "\n";
    return 0;
}

const CommandRegistrar kPost(
    {"post", "post NAME|NUMBER WPARAM LPARAM [--send]",
     "Broadcasts a window message to every top-level window of the machine, as\n"
     "another program would with HWND_BROADCAST. NAME is registered with\n"
     "RegisterWindowMessage (the same number in every process); a NUMBER (decimal\n"
     "or 0x...) is used as it is. WPARAM and LPARAM are numbers.\n\n"
     "  --send   send instead of post: each window's answer is waited for, at most\n"
     "           the send time-out (NRV_SEND_TIMEOUT_MS, 5000 ms) for a program\n"
     "           that does not answer",
     true, false, RunPost, "post or send a window message to every top-level window"});

}  // namespace
}  // namespace nrvtool
