// WinHelp: the call is told on standard error and recorded, and the machine's help viewer shows
// what it asks for.
#include <mutex>
#include <string>

#include "platform/include/nrv/help_calls.h"
#include "platform/include/winhelp.h"
#include "platform/kernel32/program_console.h"
#include "platform/user32/controls/help_viewer.h"

namespace {

struct Calls {
    std::mutex lock;
    std::vector<nrv::HelpCall> list;
};
Calls& Recorded() {
    static auto* calls = new Calls;  // outlives every thread's clean-up
    return *calls;
}

}  // namespace

BOOL WinHelp(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
    std::string file = lpszHelp ? lpszHelp : "";
    nrv::WriteToStandardError("WinHelp: " + file + " command " + std::to_string(uCommand) +
                              " data " + std::to_string(dwData) + "\n");
    {
        Calls& c = Recorded();
        std::lock_guard lock(c.lock);
        c.list.push_back(nrv::HelpCall{hWndMain, file, uCommand, dwData});
    }
    return nrv::ShowHelp(file, uCommand, dwData) ? TRUE : FALSE;
}

std::vector<nrv::HelpCall> nrv::RecordedHelpCalls() {
    Calls& c = Recorded();
    std::lock_guard lock(c.lock);
    return c.list;
}
