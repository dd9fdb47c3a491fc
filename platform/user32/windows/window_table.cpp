#include "platform/user32/windows/window_table.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/user32/controls/menu_table.h"
#include "platform/user32/remote/window_requests.h"
#include "platform/user32/windows/message_delivery.h"

namespace nrv {
namespace {

using Table = std::map<HWND, std::shared_ptr<WindowRecord>>;  // handles grow: map order = creation

Guarded<Table>& Windows() {
    // Never destroyed: threads may clean up their windows after static destruction.
    static auto* table = new Guarded<Table>;
    return *table;
}

WindowRecord* Find(const Table& t, HWND hwnd) {
    auto it = t.find(hwnd);
    return it == t.end() ? nullptr : it->second.get();
}

// Walks from a window up its chain of parents, as long as they are windows of this process:
// `step` is given each window with its state, under its lock, and answers whether to go on.
template <class Step>
void ClimbParents(const Table& t, HWND hwnd, Step step) {
    for (const WindowRecord* r = Find(t, hwnd); r; r = Find(t, hwnd)) {
        auto state = r->state.Lock();
        if (!step(hwnd, *state)) return;
        hwnd = state->parent;
    }
}

}  // namespace

WindowRecord::~WindowRecord() {
    HMENU menu = state.With([](const WindowState& s) { return s.TopLevel() ? s.menu : nullptr; });
    if (menu) RemoveMenu(menu);
    if (HFONT font = ownFont.With([](HFONT f) { return f; })) DeleteObject(font);
}

std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd) {
    auto t = Windows().Lock();
    auto it = t->find(hwnd);
    return it == t->end() ? nullptr : it->second;
}

desktop::TopLevelFacts PublishedOf(const WindowState& state) {
    return desktop::TopLevelFacts{state.text, (state.style & WS_VISIBLE) != 0,
                                  (state.style & WS_DISABLED) != 0,
                                  (state.style & WS_CAPTION) == WS_CAPTION};
}

bool PublishTopLevel(HWND hwnd, const desktop::TopLevelFacts& facts) {
    return ApiCall(ApiFamily::Other, [&] { desktop::SetTopLevelFacts(hwnd, facts); });
}

FoundWindow LookUpWindow(HWND hwnd) {
    FoundWindow found;
    found.own = FindWindowRecord(hwnd);
    if (found.own) return found;
    found.desktopFailed = !ApiCall(ApiFamily::Other, [&] {
        if (hwnd) found.other = desktop::FindTopLevel(hwnd);
    });
    if (found.other && found.other->pid == ThisProcessId()) found.other.reset();
    if (!found && !found.desktopFailed) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return found;
}

std::shared_ptr<WindowRecord> OwnWindow(HWND hwnd) {
    FoundWindow found = LookUpWindow(hwnd);
    if (found.other) SetLastError(ERROR_ACCESS_DENIED);
    return found.own;
}

void AddWindowRecord(std::shared_ptr<WindowRecord> record) {
    static double made = 0;
    auto t = Windows().Lock();
    record->state.Lock()->order = ++made;
    HWND hwnd = record->hwnd;
    (*t)[hwnd] = std::move(record);
}

void PlaceChildAfter(HWND child, HWND after) {
    auto t = Windows().Lock();
    WindowRecord* moved = Find(*t, child);
    WindowRecord* before = Find(*t, after);
    if (!moved || !before || moved == before) return;
    HWND parent = nullptr;
    double from = 0;
    {
        auto state = before->state.Lock();
        if (state->TopLevel()) return;
        parent = state->parent;
        from = state->order;
    }
    // Halfway to the next sibling, or one past the last.
    double to = from + 1;
    for (const auto& [h, w] : *t) {
        if (h == child || h == after) continue;
        auto state = w->state.Lock();
        if (state->parent == parent && !state->TopLevel() && state->order > from &&
            state->order < to)
            to = state->order;
    }
    auto state = moved->state.Lock();
    if (state->parent == parent && !state->TopLevel()) state->order = (from + to) / 2;
}

void RemoveWindowRecord(HWND hwnd) {
    std::shared_ptr<WindowRecord> gone;
    {
        auto t = Windows().Lock();
        auto it = t->find(hwnd);
        if (it == t->end()) return;
        gone = std::move(it->second);
        t->erase(it);
    }
    // What the record owns is released here, outside the table's lock, if this was the last hold.
}

namespace {

std::vector<HWND> Related(HWND hwnd, bool topLevel) {
    auto t = Windows().Lock();
    std::vector<std::pair<double, HWND>> found;
    for (const auto& [h, w] : *t) {
        auto state = w->state.Lock();
        if (state->parent == hwnd && state->TopLevel() == topLevel)
            found.emplace_back(state->order, h);
    }
    std::sort(found.begin(), found.end());
    std::vector<HWND> ordered;
    for (const auto& [order, h] : found) ordered.push_back(h);
    return ordered;
}

}  // namespace

std::vector<HWND> ChildWindows(HWND hwnd) {
    return Related(hwnd, false);
}

std::vector<HWND> OwnedWindows(HWND hwnd) {
    return Related(hwnd, true);
}

std::vector<HWND> WindowsOfThread(DWORD threadId) {
    auto t = Windows().Lock();
    std::vector<HWND> found;
    for (const auto& [h, w] : *t)
        if (w->threadId == threadId) found.push_back(h);
    return found;
}

bool AnyWindowOfClass(const std::string& className) {
    auto t = Windows().Lock();
    for (const auto& [h, w] : *t)
        if (w->className == className) return true;
    return false;
}

bool IsDescendantWindow(HWND hwnd, HWND ancestor) {
    auto t = Windows().Lock();
    bool found = false;
    ClimbParents(*t, hwnd, [&](HWND, const WindowState& s) {
        if (s.TopLevel()) return false;
        found = s.parent == ancestor;
        return !found;
    });
    return found;
}

HWND TopLevelAncestor(HWND hwnd) {
    auto t = Windows().Lock();
    HWND top = hwnd;
    ClimbParents(*t, hwnd, [&](HWND h, const WindowState& s) {
        top = s.TopLevel() ? h : s.parent;
        return !s.TopLevel();
    });
    return top;
}

namespace {

bool ShownWithAncestorsLocked(const Table& t, HWND hwnd) {
    bool shown = false;
    ClimbParents(t, hwnd, [&](HWND, const WindowState& s) {
        shown = (s.style & WS_VISIBLE) && s.TopLevel();
        return (s.style & WS_VISIBLE) && !s.TopLevel();
    });
    return shown;
}

}  // namespace

bool ShownWithAncestors(HWND hwnd) {
    auto t = Windows().Lock();
    return ShownWithAncestorsLocked(*t, hwnd);
}

HWND WindowNeedingPaint(DWORD threadId, HWND filter) {
    auto t = Windows().Lock();
    for (const auto& [h, w] : *t) {
        if (w->threadId != threadId) continue;
        bool due =
            w->state.With([](const WindowState& s) { return s.needsPaint && !s.destroying; });
        if (!due) continue;
        if (filter == HWND_MESSAGE_THREAD_ONLY) return nullptr;
        if (filter && h != filter) continue;
        // Painting needs the window and all its ancestors shown.
        if (ShownWithAncestorsLocked(*t, h)) return h;
    }
    return nullptr;
}

LRESULT CallWindowOfThisThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsPlatformRequest(message)) return HandlePlatformRequest(hwnd, message, wParam, lParam);
    auto record = FindWindowRecord(hwnd);
    if (!record) return 0;
    WNDPROC proc = record->state.With([](const WindowState& s) { return s.proc; });
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

}  // namespace nrv
