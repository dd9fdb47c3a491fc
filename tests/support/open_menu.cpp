#include "tests/support/open_menu.h"

#include <string>

#include "platform/include/menus.h"

namespace nrvtest {

HWND OpenMenuWindow() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND hwnd, LPARAM out) -> BOOL {
            char cls[16];
            GetClassName(hwnd, cls, sizeof cls);
            if (std::string(cls) != MENU_WINDOW_CLASS) return TRUE;
            *reinterpret_cast<HWND*>(out) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace nrvtest
