// nrvmachine post: broadcasts a window message to every top-level window, as another program would.
#include <iostream>

#include "platform/user32/windows/broadcast.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/message_names.h"
#include "tools/nrvmachine/window_lookup.h"

namespace nrvtool {
namespace {

constexpr unsigned long long kMaxWord = 0xFFFFFFFFull;

// The message words of the era's 32-bit programs: wParam 0..0xFFFFFFFF, lParam the same or a
// negative 32-bit number.
WPARAM ParseWParam(const std::string& text) {
    const unsigned long long value = ParseNumber(text, "WPARAM");
    if (text[0] == '-' || value > kMaxWord)
        throw UsageError("WPARAM must be 0 to 4294967295 (32 bits), not " + text);
    return static_cast<WPARAM>(value);
}

LPARAM ParseLParam(const std::string& text) {
    const unsigned long long value = ParseNumber(text, "LPARAM");
    const bool negative = text[0] == '-';
    if (negative ? static_cast<long long>(value) < -2147483648LL : value > kMaxWord)
        throw UsageError("LPARAM must be -2147483648 to 4294967295 (32 bits), not " + text);
    return negative ? static_cast<LPARAM>(static_cast<long long>(value))
                    : static_cast<LPARAM>(value);
}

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
    const WPARAM wParam = ParseWParam(positional[1]);
    const LPARAM lParam = ParseLParam(positional[2]);
    nrv::BroadcastOutcome outcome = send ? nrv::BroadcastSend(message, wParam, lParam)
                                         : nrv::BroadcastPost(message, wParam, lParam);
    if (!outcome.listed) RequireWindowTable();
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
     "or 0x...) is used as it is. WPARAM and LPARAM are numbers of 32 bits, as\n"
     "the era's programs take them (LPARAM may be negative).\n\n"
     "  --send   send instead of post: each window's answer is waited for, at most\n"
     "           the send time-out (NRV_SEND_TIMEOUT_MS, 5000 ms) for a program\n"
     "           that does not answer",
     true, false, RunPost, "post or send a window message to every top-level window"});

}  // namespace
}  // namespace nrvtool
