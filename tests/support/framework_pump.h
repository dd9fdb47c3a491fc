// Delivering the messages waiting for the test's thread as the framework's message loop does:
// each is first offered to PreTranslateMessage of its window and of the windows around it (so a
// dialog or sheet takes its keys), then translated and dispatched.
#pragma once

#include "framework/windows/wnd.h"
#include "platform/include/user_messages.h"

namespace nrvtest {

inline void PumpFrameworkMessages() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        bool taken = false;
        for (HWND hwnd = msg.hwnd; hwnd && !taken; hwnd = GetParent(hwnd))
            if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd)) taken = wnd->PreTranslateMessage(&msg);
        if (taken) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace nrvtest
