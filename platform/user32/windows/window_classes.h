// The window classes registered in this process, found by name without regard to case or by
// their atom.
#pragma once

#include <optional>
#include <string>

#include "platform/include/user_windows.h"

namespace nrv {

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    WNDCLASS info{};  // its strings point into the registry's own copies
};

std::optional<WindowClass> FindWindowClass(LPCSTR nameOrAtom);

}  // namespace nrv
