// The pop-up menu a program of the machine has open: the top-level window of class #32768.
#pragma once

#include "platform/include/user_windows.h"

namespace nrvtest {

// The highest open menu window, or null when no menu is open.
HWND OpenMenuWindow();

}  // namespace nrvtest
