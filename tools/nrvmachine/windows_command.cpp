// nrvmachine windows: lists the machine's top-level windows.
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/machine/desktop_db.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

int RunWindows(const std::vector<std::string>& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a != "--json") throw UsageError("unknown argument " + a);
        json = true;
    }
    for (const auto& w : nrv::desktop::TopLevelWindows()) {
        auto hwnd = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(w.hwnd));
        std::string title = nrv::Cp1252ToUtf8(w.title), cls = nrv::Cp1252ToUtf8(w.className);
        if (json) {
            std::cout << nlohmann::ordered_json({{"hwnd", hwnd},
                                                 {"pid", w.pid},
                                                 {"tid", w.tid},
                                                 {"class", cls},
                                                 {"title", title},
                                                 {"visible", w.visible},
                                                 {"topmost", w.topmost}})
                             .dump()
                      << "\n";
            continue;
        }
        char handle[24];
        std::snprintf(handle, sizeof handle, "0x%08llX", hwnd);
        std::cout << handle << " pid " << w.pid << " thread " << w.tid << " class \"" << cls
                  << "\" title \"" << title << "\"" << (w.visible ? " visible" : " hidden")
                  << (w.topmost ? " topmost" : "") << "\n";
    }
    return 0;
}

const CommandRegistrar kWindows(
    {"windows", "windows [--json]",
     "Lists the machine's top-level windows, top-most first, then from the top of\n"
     "the Z order down: handle, process, thread, class, title and visibility.\n\n"
     "  --json   one JSON object a line",
     true, false, RunWindows, "the machine's top-level windows"});

}  // namespace
}  // namespace nrvtool
