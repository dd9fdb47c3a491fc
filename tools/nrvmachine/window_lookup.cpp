#include "tools/nrvmachine/window_lookup.h"

#include <cstdlib>

#include "platform/base/codepage.h"
#include "platform/include/menus.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {

std::string WindowTableProblem() {
    try {
        nrv::desktop::TopLevelWindows();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

void RequireWindowTable() {
    if (std::string problem = WindowTableProblem(); !problem.empty()) throw CommandError(problem);
}

nrv::desktop::TopLevelWindow FindNamedWindow(const std::string& name) {
    auto windows = nrv::desktop::TopLevelWindows();
    char* end = nullptr;
    unsigned long long number = std::strtoull(name.c_str(), &end, 0);
    if (!name.empty() && end && *end == '\0') {
        for (const auto& w : windows)
            if (reinterpret_cast<std::uintptr_t>(w.hwnd) == number) return w;
    }
    std::string cp1252 = nrv::Utf8ToCp1252(name);
    // A title names a window before a class does; among several, the highest in the Z order.
    for (const auto& w : windows)
        if (w.title == cp1252) return w;
    for (const auto& w : windows)
        if (w.className == cp1252) return w;
    // "menu": the open pop-up menu (the highest, when several programs have one open).
    if (name == "menu") {
        for (const auto& w : windows)
            if (w.className == MENU_WINDOW_CLASS) return w;
        throw CommandError("no menu is open");
    }
    throw CommandError("no window \"" + name + "\"");
}

}  // namespace nrvtool
