// The windows of this process: one record per window, with the thread that owns it. Top-level
// windows are also entered in the machine's desktop tables (desktop_db.h) so that other processes
// can reach them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/guarded.h"
#include "platform/include/user_windows.h"
#include "platform/user32/windows/thread_queue.h"

namespace nrv {

// What a window's owner and other threads change while it lives.
struct WindowState {
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // the parent of a child window, the owner of a top-level one
    UINT_PTR id = 0;        // a child's control identifier
    HMENU menu = nullptr;   // a top-level window's menu
    HINSTANCE instance = nullptr;
    RECT rect{};
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;  // the class's extra bytes (cbWndExtra), eight to a value
    bool needsPaint = false;
    bool destroying = false;
    double order = 0;  // among its siblings: the keyboard's order, and the later drawn over
    bool TopLevel() const { return (style & WS_CHILD) == 0; }
};

// A window: what it is made with never changes; its state is reached only under its own lock.
// The table's lock may be held while taking a record's lock, never the other way round.
struct WindowRecord {
    WindowRecord(HWND hwnd, std::string className, DWORD threadId,
                 std::shared_ptr<ThreadQueue> queue, WindowState initial)
        : hwnd(hwnd),
          className(std::move(className)),
          threadId(threadId),
          queue(std::move(queue)),
          state(std::move(initial)) {}

    const HWND hwnd;
    const std::string className;
    const DWORD threadId;
    const std::shared_ptr<ThreadQueue> queue;
    Guarded<WindowState> state;

    bool TopLevel() const {
        return state.With([](const WindowState& s) { return s.TopLevel(); });
    }
};

// The record of a live window of this process (being destroyed still counts), or null.
std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd);
void AddWindowRecord(std::shared_ptr<WindowRecord> record);
void RemoveWindowRecord(HWND hwnd);
// Direct children (WS_CHILD) of a window in their order (creation order unless a child was
// placed after a sibling), and top-level windows it owns, in creation order.
std::vector<HWND> ChildWindows(HWND hwnd);
// Puts CHILD right after its sibling AFTER in its parent's order (SetWindowPos with a window).
void PlaceChildAfter(HWND child, HWND after);
std::vector<HWND> OwnedWindows(HWND hwnd);
std::vector<HWND> WindowsOfThread(DWORD threadId);
bool AnyWindowOfClass(const std::string& className);
// Whether `hwnd` is a child, grandchild, ... of `ancestor`.
bool IsDescendantWindow(HWND hwnd, HWND ancestor);
// The top-level window a window of this process belongs to (itself when top-level); a handle
// this process does not know is its own answer.
HWND TopLevelAncestor(HWND hwnd);
// Whether a window of this process and all its ancestors have WS_VISIBLE.
bool ShownWithAncestors(HWND hwnd);
// A visible window of the thread that needs painting and matches the filter, or null.
HWND WindowNeedingPaint(DWORD threadId, HWND filter);

// Calls the procedure of a window of the calling thread; 0 when the window is gone.
LRESULT CallWindowOfThisThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace nrv
