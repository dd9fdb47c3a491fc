// The windows of this process: one record per window, with the thread that owns it. Top-level
// windows are also entered in the machine's desktop tables (desktop_db.h) so that other processes
// can reach them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/include/user_windows.h"
#include "platform/user32/thread_queue.h"

namespace nrv {

struct WindowRecord {
    HWND hwnd = nullptr;
    std::string className;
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
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;
    bool needsPaint = false;
    bool destroying = false;
    bool TopLevel() const { return (style & WS_CHILD) == 0; }
};

// The record of a live window of this process (being destroyed still counts), or null. Records
// are guarded by WindowTableLock(); take copies of fields under it.
std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd);
std::mutex& WindowTableLock();
// The same, for a caller that holds WindowTableLock().
WindowRecord* FindWindowRecordLocked(HWND hwnd);
void AddWindowRecord(std::shared_ptr<WindowRecord> record);
void RemoveWindowRecord(HWND hwnd);
// Direct children (WS_CHILD) of a window, and top-level windows it owns, in creation order.
std::vector<HWND> ChildWindows(HWND hwnd);
std::vector<HWND> OwnedWindows(HWND hwnd);
std::vector<HWND> WindowsOfThread(DWORD threadId);
bool AnyWindowOfClass(const std::string& className);
// Whether `hwnd` is a child, grandchild, ... of `ancestor`.
bool IsDescendantWindow(HWND hwnd, HWND ancestor);
// A visible window of the thread that needs painting and matches the filter, or null.
HWND WindowNeedingPaint(DWORD threadId, HWND filter);

// Calls the procedure of a window of the calling thread; 0 when the window is gone.
LRESULT CallWindowOfThisThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace nrv
