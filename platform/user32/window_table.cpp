#include "platform/user32/window_table.h"

#include <map>

#include "platform/user32/window_requests.h"

namespace nrv {
namespace {

struct Table {
    std::mutex lock;
    std::map<HWND, std::shared_ptr<WindowRecord>> windows;  // handles grow: map order = creation
};
Table& Windows() {
    static auto* table = new Table;  // threads may clean up their windows after static destruction
    return *table;
}

}  // namespace

std::mutex& WindowTableLock() {
    return Windows().lock;
}

std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second;
}

WindowRecord* FindWindowRecordLocked(HWND hwnd) {
    Table& t = Windows();
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second.get();
}

void AddWindowRecord(std::shared_ptr<WindowRecord> record) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    t.windows[record->hwnd] = std::move(record);
}

void RemoveWindowRecord(HWND hwnd) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    t.windows.erase(hwnd);
}

std::vector<HWND> ChildWindows(HWND hwnd) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    std::vector<HWND> found;
    for (const auto& [h, w] : t.windows)
        if (w->parent == hwnd && !w->TopLevel()) found.push_back(h);
    return found;
}

std::vector<HWND> OwnedWindows(HWND hwnd) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    std::vector<HWND> found;
    for (const auto& [h, w] : t.windows)
        if (w->parent == hwnd && w->TopLevel()) found.push_back(h);
    return found;
}

std::vector<HWND> WindowsOfThread(DWORD threadId) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    std::vector<HWND> found;
    for (const auto& [h, w] : t.windows)
        if (w->threadId == threadId) found.push_back(h);
    return found;
}

bool AnyWindowOfClass(const std::string& className) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    for (const auto& [h, w] : t.windows)
        if (w->className == className) return true;
    return false;
}

bool IsDescendantWindow(HWND hwnd, HWND ancestor) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    for (;;) {
        auto it = t.windows.find(hwnd);
        if (it == t.windows.end() || it->second->TopLevel()) return false;
        hwnd = it->second->parent;
        if (hwnd == ancestor) return true;
    }
}

HWND WindowNeedingPaint(DWORD threadId, HWND filter) {
    Table& t = Windows();
    std::lock_guard lock(t.lock);
    for (const auto& [h, w] : t.windows) {
        if (w->threadId != threadId || !w->needsPaint || w->destroying) continue;
        if (filter == HWND_MESSAGE_THREAD_ONLY) return nullptr;
        if (filter && h != filter) continue;
        // Painting needs the window and all its ancestors shown.
        bool shown = true;
        for (const WindowRecord* r = w.get(); r;) {
            if (!(r->style & WS_VISIBLE)) {
                shown = false;
                break;
            }
            if (r->TopLevel()) break;
            auto parent = t.windows.find(r->parent);
            r = parent == t.windows.end() ? nullptr : parent->second.get();
        }
        if (shown) return h;
    }
    return nullptr;
}

LRESULT CallWindowOfThisThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsPlatformRequest(message)) return HandlePlatformRequest(hwnd, message, wParam, lParam);
    WNDPROC proc = nullptr;
    {
        Table& t = Windows();
        std::lock_guard lock(t.lock);
        auto it = t.windows.find(hwnd);
        if (it == t.windows.end()) return 0;
        proc = it->second->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

}  // namespace nrv
