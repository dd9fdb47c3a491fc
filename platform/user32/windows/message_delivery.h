// Delivery of one message to one window wherever it lives: the calling thread (a direct call),
// another thread of this process (its queue), or another process of the machine (its endpoint).
#pragma once

#include "platform/machine/desktop_db.h"
#include "platform/user32/windows/message_endpoint.h"

namespace nrv {

// Gone: no such window (a dead process's windows are dropped on the way).
Delivery SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
Delivery PostToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The same for a window taken from the machine's table. A window of another process that let a
// send time out is hung: later sends to it time out at once until it answers again.
Delivery SendToTopLevel(const desktop::TopLevelWindow& window, UINT message, WPARAM wParam,
                        LPARAM lParam, LRESULT* result);
Delivery PostToTopLevel(const desktop::TopLevelWindow& window, UINT message, WPARAM wParam,
                        LPARAM lParam);

// This process's identifier, as the machine's tables record it.
DWORD ThisProcessId();

}  // namespace nrv
