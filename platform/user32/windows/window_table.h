// The windows of this process: one record per window, with the thread that owns it. Top-level
// windows are also entered in the machine's desktop tables (desktop_db.h) so that other processes
// can reach them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/guarded.h"
#include "platform/drivers/image_surface.h"
#include "platform/include/user_windows.h"
#include "platform/include/wingdi.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/screen_changes.h"
#include "platform/user32/windows/scroll_state.h"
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
    WindowScrollBars scrollBars;
    bool needsPaint = false;
    bool destroying = false;
    double order = 0;  // among its siblings: the keyboard's order, and the later drawn over
    bool TopLevel() const { return (style & WS_CHILD) == 0; }
};

// What a kind of window (a standard control, a common control, the dialog manager) keeps for
// each of its windows: the one slot its record has for it. Each kind derives its state from this.
struct ClassState {
    virtual ~ClassState() = default;
};

// A window: what it is made with never changes; its state is reached only under its own lock.
// The record owns everything that belongs to the window (its class's state, the surface it paints
// into, its menu, the font made for it) and releases all of it when it goes, however the window
// ends. The table's lock may be held while taking a record's lock, never the other way round;
// the class state's lock is taken alone or before the state's.
struct WindowRecord {
    WindowRecord(HWND hwnd, std::string className, DWORD threadId,
                 std::shared_ptr<ThreadQueue> queue, WindowState initial)
        : hwnd(hwnd),
          className(std::move(className)),
          threadId(threadId),
          queue(std::move(queue)),
          state(std::move(initial)) {}
    // A top-level window's menu and the font made for the window go with it.
    ~WindowRecord();
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    const HWND hwnd;
    const std::string className;
    const DWORD threadId;
    const std::shared_ptr<ThreadQueue> queue;
    Guarded<WindowState> state;
    Guarded<std::unique_ptr<ClassState>> classState;
    Guarded<std::shared_ptr<ImageSurface>> surface;  // the client area's, made on first paint
    Guarded<HFONT> ownFont{nullptr};  // a font made for this window (a dialog's template font)

    bool TopLevel() const {
        return state.With([](const WindowState& s) { return s.TopLevel(); });
    }
};

// Runs `f` on the state of kind STATE that the window's class keeps, made on first use, under
// its lock. A window that is gone (or holds another kind) has none: `f` then runs on a fresh
// state that is not kept, so a late call changes nothing.
template <class State, class F>
auto WithClassState(HWND hwnd, F&& f);
// Whether a live window of this process keeps a state of kind STATE.
template <class State>
bool HasClassState(HWND hwnd);

// What other processes see of a top-level window that its state gives.
desktop::TopLevelFacts PublishedOf(const WindowState& state);
// Writes them to the desktop's row of the window; false, with the last error set, when the
// desktop could not be written (the window keeps its change in the process).
bool PublishTopLevel(HWND hwnd, const desktop::TopLevelFacts& facts);

// The one way a window's state changes: `change` runs on it under its lock, and what other
// processes see of a top-level window (its text, visibility, whether disabled, its caption) is
// published to the desktop when it changed. False when that could not be written. Its place in
// the Z order and band is the Z order's (activation.h).
// A change of where a window lies or how it is drawn (its styles) tells the machine's displays.
template <class F>
bool ChangeWindow(WindowRecord& record, F&& change) {
    desktop::TopLevelFacts before, after;
    bool topLevel = false, seen = false;
    {
        auto state = record.state.Lock();
        before = PublishedOf(*state);
        const DWORD style = state->style, exStyle = state->exStyle;
        const RECT rect = state->rect;
        std::forward<F>(change)(*state);
        after = PublishedOf(*state);
        topLevel = state->TopLevel();
        seen = style != state->style || exStyle != state->exStyle ||
               rect.left != state->rect.left || rect.top != state->rect.top ||
               rect.right != state->rect.right || rect.bottom != state->rect.bottom;
    }
    if (seen) NoteScreenChange();
    return !topLevel || before == after || PublishTopLevel(record.hwnd, after);
}

// The record of a live window of this process (being destroyed still counts), or null.
std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd);

// A window by its handle, wherever it lives: a record of this process, or another process's
// top-level window on the machine's desktop. A desktop row of this process without a record is a
// window that is gone.
struct FoundWindow {
    std::shared_ptr<WindowRecord> own;
    std::optional<desktop::TopLevelWindow> other;
    bool desktopFailed = false;  // the desktop's tables could not be read
    explicit operator bool() const { return own || other; }
};
// The one lookup by handle, with the one error rule: when it finds nothing the last error is
// ERROR_INVALID_WINDOW_HANDLE, or the desktop's failure (error_mapping.h).
FoundWindow LookUpWindow(HWND hwnd);
// A window of this process, for what only its own process may do; another process's window
// gives ERROR_ACCESS_DENIED, otherwise as LookUpWindow.
std::shared_ptr<WindowRecord> OwnWindow(HWND hwnd);
void AddWindowRecord(std::shared_ptr<WindowRecord> record);
// Takes the window's record out of the table: with the last hold on it, everything the record
// owns is released.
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

template <class State, class F>
auto WithClassState(HWND hwnd, F&& f) {
    auto record = FindWindowRecord(hwnd);
    if (!record) {
        State unkept;
        return std::forward<F>(f)(unkept);
    }
    auto slot = record->classState.Lock();
    if (!*slot) *slot = std::make_unique<State>();
    auto* state = dynamic_cast<State*>(slot->get());
    if (!state) {
        State unkept;
        return std::forward<F>(f)(unkept);
    }
    return std::forward<F>(f)(*state);
}

template <class State>
bool HasClassState(HWND hwnd) {
    auto record = FindWindowRecord(hwnd);
    return record && record->classState.With([](const std::unique_ptr<ClassState>& slot) {
        return dynamic_cast<const State*>(slot.get()) != nullptr;
    });
}

}  // namespace nrv
