// nrvmachine listen: a program with a hidden top-level window that prints each registered message
// it receives, as other programs see the agent's broadcasts.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/include/threads.h"
#include "platform/include/user_windows.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/message_names.h"

namespace nrvtool {
namespace {

constexpr const char* kListenerClass = "NrvMachineListener";

struct Listener {
    std::set<UINT> wanted;  // empty: every registered message
    unsigned long long limit = 0;
    unsigned long long seen = 0;
    bool json = false;
};
Listener g_listener;

void Print(UINT message, WPARAM wParam, LPARAM lParam) {
    // The words a 32-bit program receives: the low 32 bits of each.
    auto w = static_cast<unsigned long long>(static_cast<DWORD>(wParam));
    auto l = static_cast<unsigned long long>(static_cast<DWORD>(static_cast<DWORD_PTR>(lParam)));
    std::string line;
    if (g_listener.json) {
        nlohmann::ordered_json j = {{"name", RegisteredNameUtf8(message)},
                                    {"message", message},
                                    {"wParam", w},
                                    {"lParam", l}};
        line = j.dump();
    } else {
        line = DescribeMessage(message) + " wParam=" + std::to_string(w) +
               " lParam=" + std::to_string(l);
    }
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);  // read live by scripts
}

LRESULT CALLBACK ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 0xC000 && message <= 0xFFFF &&
        (g_listener.wanted.empty() || g_listener.wanted.count(message))) {
        if (g_listener.limit && g_listener.seen >= g_listener.limit) return 0;
        Print(message, wParam, lParam);
        if (g_listener.limit && ++g_listener.seen >= g_listener.limit) PostQuitMessage(0);
        return 0;
    }
    if (message == WM_ENDSESSION && wParam) PostQuitMessage(0);  // the session ends, and so does it
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Ends the loop after `seconds` of real time.
void StartTimeout(unsigned long long seconds, std::atomic<bool>& timedOut) {
    DWORD loop = GetCurrentThreadId();
    std::thread([seconds, loop, &timedOut] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        timedOut = true;
        PostThreadMessage(loop, WM_QUIT, 1, 0);
    }).detach();
}

int RunListen(const std::vector<std::string>& args) {
    unsigned long long timeout = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--name")
            g_listener.wanted.insert(MessageFromArgument(TakeValue(args, i)));
        else if (args[i] == "--count")
            g_listener.limit = ParseNumber(TakeValue(args, i), "--count");
        else if (args[i] == "--timeout")
            timeout = ParseNumber(TakeValue(args, i), "--timeout");
        else if (args[i] == "--json")
            g_listener.json = true;
        else
            throw UsageError("unknown argument " + args[i]);
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = ListenerProc;
    wc.lpszClassName = kListenerClass;
    if (!RegisterClass(&wc)) throw CommandError("cannot register the listener's window class");
    HWND hwnd = CreateWindowEx(0, kListenerClass, "nrvmachine listen", WS_OVERLAPPED, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               nullptr, nullptr);
    if (!hwnd) throw CommandError("cannot create the listener's window");
    std::atomic<bool> timedOut{false};
    if (timeout) StartTimeout(timeout, timedOut);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    DestroyWindow(hwnd);
    if (timedOut && g_listener.limit && g_listener.seen < g_listener.limit) {
        std::cerr << "nrvmachine listen: " << g_listener.seen << " of " << g_listener.limit
                  << " messages in " << timeout << " s\n";
        return 1;
    }
    return 0;
}

const CommandRegistrar kListen(
    {"listen", "listen [--name NAME]... [--count N] [--timeout S] [--json]",
     "Runs a program with a hidden top-level window that prints each registered message it "
     "receives,\n"
     "one line each: its name and number, wParam and lParam (the 32-bit words, as unsigned "
     "numbers).\nIt ends with the session (WM_ENDSESSION), as a program does.\n\n"
     "  --name NAME   print only this message (repeatable); NAME is registered if it is not yet\n"
     "  --count N     exit after N messages\n"
     "  --timeout S   exit after S seconds of real time (exit code 1 when --count was not "
     "reached)\n"
     "  --json        one JSON object a line: {\"name\": ..., \"message\": N, \"wParam\": N, "
     "\"lParam\": N}",
     true, false, RunListen,
     "print the registered window messages that reach the machine's windows"});

}  // namespace
}  // namespace nrvtool
