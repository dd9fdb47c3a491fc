// Keyboard focus: one window per thread; the active window is its top-level window.
#include "platform/include/dialogs.h"
#include "platform/include/threads.h"
#include "platform/user32/windows/activation.h"
#include "platform/user32/windows/window_table.h"

namespace {

thread_local HWND t_focus = nullptr;

}  // namespace

HWND SetFocus(HWND hWnd) {
    if (hWnd) {
        // The focus is stored per thread, so only a window of the calling thread can take it.
        auto record = nrv::FindWindowRecord(hWnd);
        if (!record || record->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    HWND old = GetFocus();
    if (old == hWnd) return old;
    nrv::NoteFocusLeaving(old, hWnd);
    // Stored before the messages go out, so that a handler calling GetFocus sees the new window.
    t_focus = hWnd;
    if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus again; then this window is not told it has
    // it.
    if (hWnd && t_focus == hWnd) SendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    if (t_focus && !nrv::FindWindowRecord(t_focus)) t_focus = nullptr;
    return t_focus;
}

HWND GetActiveWindow() {
    HWND focus = GetFocus();
    return focus ? nrv::TopLevelAncestor(focus) : nullptr;
}
