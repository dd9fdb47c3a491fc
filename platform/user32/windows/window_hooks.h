// The calling thread's creation hooks (WH_CBT), as the window system calls them.
#pragma once

#include "platform/include/user_windows.h"

namespace nrv {

// Runs the thread's newest hook, which may pass the call on with CallNextHookEx; 0 without hooks.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);

}  // namespace nrv
