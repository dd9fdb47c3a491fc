// WinHelp without a help viewer: the call is told on standard error and recorded.
#include <iostream>
#include <mutex>

#include "platform/base/codepage.h"
#include "platform/include/nrv/help_calls.h"
#include "platform/include/winhelp.h"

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
    std::cerr << "WinHelp: " << nrv::Cp1252ToUtf8(file) << " command " << uCommand << " data "
              << dwData << "\n";
    Calls& c = Recorded();
    std::lock_guard lock(c.lock);
    c.list.push_back(nrv::HelpCall{hWndMain, file, uCommand, dwData});
    return TRUE;
}

std::vector<nrv::HelpCall> nrv::RecordedHelpCalls() {
    Calls& c = Recorded();
    std::lock_guard lock(c.lock);
    return c.list;
}
