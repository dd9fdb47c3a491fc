/*
 * Creates, destroys, shows, moves and describes windows, and gives the default answers to their
 * messages. Each window has a record in the process's table with a locked state; a top-level
 * window also has an entry in the machine's desktop tables, through which other processes see it.
 * Changes mostly go through ChangeWindow, and the messages that tell the window about them are
 * sent after the state is unlocked, since its procedure may call back into these functions.
 * Destruction runs in two passes over the window tree, first WM_DESTROY and then WM_NCDESTROY with
 * the release of the record.
 */
#include "platform/include/user_windows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/base/error_mapping.h"
#include "platform/include/dialogs.h"
#include "platform/include/handles.h"
#include "platform/include/threads.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/process_identity.h"
#include "platform/machine/screen_changes.h"
#include "platform/user32/controls/menu_bar.h"
#include "platform/user32/controls/menu_table.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/painting/nonclient.h"
#include "platform/user32/painting/paint_defaults.h"
#include "platform/user32/painting/window_surfaces.h"
#include "platform/user32/windows/activation.h"
#include "platform/user32/windows/coordinates.h"
#include "platform/user32/windows/message_delivery.h"
#include "platform/user32/windows/scroll_bars.h"
#include "platform/user32/windows/window_classes.h"
#include "platform/user32/windows/window_hooks.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// CW_USEDEFAULT places a top-level window here, with this size.
constexpr int kDefaultX = 32;
constexpr int kDefaultY = 32;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// Runs work on the machine's desktop tables; false, with the last error set by the one mapping
// (error_mapping.h), when they cannot be read. Where such a failure only keeps a change from
// being seen from outside, the window system goes on in the process.
template <class F>
bool Desktop(F work) {
    return ApiCall(ApiFamily::Other, work);
}

// When delivery fails the result stays 0, which callers read as a refusal: a window that cannot be
// reached fails WM_NCCREATE, for example.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    LRESULT result = 0;
    SendToWindow(hwnd, message, wParam, lParam, &result);
    return result;
}

// Building a std::string from a null pointer is undefined, and window names may be null.
std::string CopyOrEmpty(LPCSTR text) {
    return text ? std::string(text) : std::string();
}

// SIZE counts the terminator: "Hello" into a buffer of 4 gives "Hel" and returns 3. With no buffer
// or no room, nothing is written.
int CopyOut(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

void SetPaintNeeded(const std::shared_ptr<WindowRecord>& record, bool needed) {
    // The lock lasts for this statement alone, so Wake takes the queue's lock without the state's
    // being held. Waking lets a thread asleep in GetMessage find the WM_PAINT.
    record->state.Lock()->needsPaint = needed;
    if (needed) record->queue->Wake();
}

// Parent before children. The mark is set before the message, so a handler that calls
// DestroyWindow on the same window returns at once instead of starting over. The children are
// listed after the parent's handler has run, so those it destroyed itself are not visited.
void SendDestroy(HWND hwnd) {
    if (auto record = FindWindowRecord(hwnd)) record->state.Lock()->destroying = true;
    Send(hwnd, WM_DESTROY);
    for (HWND child : ChildWindows(hwnd)) SendDestroy(child);
}

// The one way a window ends, destroyed or left by its ending thread: its timers stop and its
// record leaves the table, releasing everything it owns (class state, surface, menu, font).
void ReleaseWindow(const WindowRecord& record) {
    // The caller's shared pointer keeps RECORD alive after the table lets go of it.
    record.queue->KillWindowTimers(record.hwnd);
    RemoveWindowRecord(record.hwnd);
}

// Children before parents, the reverse of SendDestroy, so a window's record outlasts those of its
// children. WM_NCDESTROY is sent while the record is still in the table, because its handler may
// look the window up.
void FinishDestroy(HWND hwnd) {
    for (HWND child : ChildWindows(hwnd)) FinishDestroy(child);
    auto record = FindWindowRecord(hwnd);
    if (!record) return;
    Send(hwnd, WM_NCDESTROY);
    ReleaseWindow(*record);
    if (record->TopLevel()) Desktop([&] { desktop::RemoveTopLevel(hwnd); });
}

// A thread that ends takes its windows with it, without messages (its code is gone).
void DropThreadWindows(DWORD threadId) {
    // The desktop tables are changed once for the whole thread, and not at all when it had only
    // child windows.
    bool anyTopLevel = false;
    for (HWND hwnd : WindowsOfThread(threadId)) {
        auto record = FindWindowRecord(hwnd);
        if (!record) continue;
        anyTopLevel = anyTopLevel || record->TopLevel();
        ReleaseWindow(*record);
    }
    if (anyTopLevel) Desktop([&] { desktop::RemoveThreadWindows(ThisProcessId(), threadId); });
}
// Registers the handler while this file's statics are initialised. The comma expression supplies
// the value; the call is what matters. The registry is made on first use, so the order of
// initialisation between files is no concern.
const bool kThreadEndHandler = (SetThreadEndHandler(DropThreadWindows), true);

// The raised window edge, as Windows keeps it whenever the extended style is set: a window with
// a dialog or sizing frame (or the modal dialog frame) has it, one with the static edge never.
DWORD WithWindowEdge(DWORD style, DWORD exStyle) {
    // WS_THICKFRAME alone gives the edge; with WS_EX_STATICEDGE added the edge goes; with
    // WS_EX_DLGMODALFRAME it stays in either case. WS_CAPTION includes WS_DLGFRAME, so a captioned
    // window counts as framed.
    const bool framed = (exStyle & WS_EX_DLGMODALFRAME) ||
                        (!(exStyle & WS_EX_STATICEDGE) && (style & (WS_DLGFRAME | WS_THICKFRAME)));
    return framed ? exStyle | WS_EX_WINDOWEDGE : exStyle & ~static_cast<DWORD>(WS_EX_WINDOWEDGE);
}

}  // namespace
}  // namespace nrv

using nrv::FindWindowRecord;
using nrv::WindowRecord;
using nrv::WindowState;

// The window enters the tables first, hidden, then the hooks and its own procedure may each refuse
// it, and only at the end is it shown. Every refusal after it enters the table has to undo what
// was done so far, and how much that is depends on the messages the window has already had.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                    int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                    HINSTANCE hInstance, LPVOID lpParam) {
    // Must come before the lookup, or a program's first window of a built-in class would not find
    // it.
    nrv::EnsureSystemClasses();
    auto cls = nrv::FindWindowClass(lpClassName);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool child = (dwStyle & WS_CHILD) != 0;
    if (child && !hWndParent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    if (hWndParent && !FindWindowRecord(hWndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The default in X decides for Y too, whatever Y holds; nWidth decides for nHeight in the same
    // way.
    if (X == CW_USEDEFAULT) {
        X = child ? 0 : nrv::kDefaultX;
        Y = child ? 0 : nrv::kDefaultY;
    }
    if (nWidth == CW_USEDEFAULT) {
        nWidth = child ? 0 : nrv::kDefaultWidth;
        nHeight = child ? 0 : nrv::kDefaultHeight;
    }
    HWND hwnd = nullptr;
    // The handle comes from the machine's desktop tables, so without them not even a child window
    // can be made.
    if (!nrv::Desktop([&] { hwnd = nrv::desktop::AllocateWindowHandle(); })) return nullptr;
    WindowState initial;
    initial.proc = cls->info.lpfnWndProc;
    initial.style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);  // shown at the end, as on Windows
    initial.exStyle = dwExStyle;
    // What Windows adds: a window that is not a child clips its siblings; the window edge.
    if (!child) initial.style |= WS_CLIPSIBLINGS;
    initial.exStyle = nrv::WithWindowEdge(initial.style, dwExStyle);
    // A top-level window's owner is the top-level window of the one named.
    initial.parent =
        child ? hWndParent : (hWndParent ? nrv::TopLevelAncestor(hWndParent) : nullptr);
    // One parameter has two meanings: for a child it is the identifier its parent knows it by,
    // otherwise it is the menu.
    initial.id = child ? reinterpret_cast<UINT_PTR>(hMenu) : 0;
    initial.menu = child ? nullptr : hMenu;
    initial.instance = hInstance;
    initial.rect = RECT{X, Y, X + nWidth, Y + nHeight};
    // A window owned by a top-most window is top-most too: it stays above its owner.
    if (!child && nrv::OwnerIsTopmost(initial.parent)) initial.exStyle |= WS_EX_TOPMOST;
    // Extra bytes are kept in eight-byte slots, rounded up and zeroed: 12 bytes give (12 + 7) / 8
    // = 2 slots, and a negative count gives none.
    initial.extra.assign((static_cast<std::size_t>(std::max(cls->info.cbWndExtra, 0)) + 7) / 8, 0);
    auto record = std::make_shared<WindowRecord>(hwnd, cls->name, GetCurrentThreadId(),
                                                 nrv::CurrentThreadQueue(), std::move(initial));
    // Has to precede the first message, as the handlers find the window through this table.
    nrv::AddWindowRecord(record);
    if (!child) {
        nrv::desktop::TopLevelWindow entry;
        entry.hwnd = hwnd;
        entry.pid = nrv::ThisProcessId();
        entry.processStart = nrv::CurrentProcessKey().startTicks;
        entry.tid = record->threadId;
        entry.endpoint = nrv::LocalEndpoint();
        entry.className = cls->name;
        entry.title = nrv::CopyOrEmpty(lpWindowName);
        // Read back from the record and not from dwExStyle, because a top-most owner may have
        // added the style above.
        entry.topmost = (record->state.Lock()->exStyle & WS_EX_TOPMOST) != 0;
        entry.owner = record->state.Lock()->parent;
        entry.disabled = (dwStyle & WS_DISABLED) != 0;
        // WS_CAPTION is made of two bits, so both must be set; a plain border has just one of
        // them.
        entry.caption = (dwStyle & WS_CAPTION) == WS_CAPTION;
        // A top-level window no other process could reach would miss every broadcast.
        if (!nrv::Desktop([&] { nrv::desktop::AddTopLevel(entry); })) {
            nrv::ReleaseWindow(*record);
            return nullptr;
        }
    }

    // Carries the caller's styles, WS_VISIBLE included, but the position and size after defaults
    // were filled in. It lives on this stack frame, so its address holds only while the creation
    // messages run.
    CREATESTRUCT cs{lpParam,
                    hInstance,
                    hMenu,
                    hWndParent,
                    nHeight,
                    nWidth,
                    Y,
                    X,
                    static_cast<LONG>(dwStyle),
                    lpWindowName,
                    cls->name.c_str(),
                    dwExStyle};
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    // The window has had no message yet, so a refusal here releases it without any destruction
    // messages.
    if (nrv::CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd),
                          reinterpret_cast<LPARAM>(&cbt)) != 0) {
        nrv::ReleaseWindow(*record);
        if (!child) nrv::Desktop([&] { nrv::desktop::RemoveTopLevel(hwnd); });
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A refusal at this point brings WM_NCDESTROY but no WM_DESTROY, since WM_CREATE was not
    // reached.
    if (!nrv::Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        nrv::FinishDestroy(hwnd);
        return nullptr;
    }
    // From here on the window counts as created, so -1 takes the full way out: hook, owned
    // windows, WM_DESTROY and WM_NCDESTROY.
    if (nrv::Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;  // it destroyed itself while being made
    RECT client{};
    GetClientRect(hwnd, &client);
    // WM_SIZE carries the client area's size, not the outer one; the client rectangle starts at
    // 0,0, so its right and bottom are the width and height.
    nrv::Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    nrv::Send(hwnd, WM_MOVE, 0, MAKELPARAM(X, Y));
    // Left until last, so the window is not shown or activated before it has handled its creation
    // and first size.
    if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                  int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent,
                          hMenu, hInstance, lpParam);
}

BOOL DestroyWindow(HWND hWnd) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return FALSE;
    // The destruction messages must run on the thread that owns the window.
    if (record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (record->state.Lock()->destroying) return TRUE;  // already on its way, from its handling
    // Asked before anything has changed, so a veto leaves the window as it was.
    if (nrv::CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0) != 0) return FALSE;
    // Owned windows go first, while their owner still exists, each with its own hook call and
    // messages.
    for (HWND owned : nrv::OwnedWindows(hWnd)) DestroyWindow(owned);
    nrv::ChangeWindow(*record, [](WindowState& s) { s.style &= ~static_cast<DWORD>(WS_VISIBLE); });
    // Done while the window is still in the tables but already hidden.
    if (record->TopLevel()) nrv::PassActivationFrom(hWnd);
    // The whole tree gets WM_DESTROY before any record is released, so a parent handling it can
    // still reach its children.
    nrv::SendDestroy(hWnd);
    nrv::FinishDestroy(hWnd);
    return TRUE;
}

// What a window procedure passes on ends here, so several functions of this file depend on it: the
// window's text is stored and read by these cases, and a procedure that keeps WM_NCCREATE to
// itself starts without text.
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            auto record = FindWindowRecord(hWnd);
            // Written straight into the state, without ChangeWindow: a top-level window's desktop
            // entry was given the title when it was added.
            if (record && cs) record->state.Lock()->text = nrv::CopyOrEmpty(cs->lpszName);
            return TRUE;
        }
        // A procedure keeps its window open by handling the message and not passing it on.
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETTEXT: {
            auto record = FindWindowRecord(hWnd);
            if (!record) return FALSE;
            std::string text = nrv::CopyOrEmpty(reinterpret_cast<LPCSTR>(lParam));
            // FALSE: kept here, but other processes still see the old title.
            return nrv::ChangeWindow(*record, [&](WindowState& s) { s.text = text; }) ? TRUE
                                                                                      : FALSE;
        }
        case WM_GETTEXT: {
            auto record = FindWindowRecord(hWnd);
            if (!record) return 0;
            // wParam is the buffer's size with the terminator; the result is the number of
            // characters copied without it.
            return nrv::CopyOut(record->state.Lock()->text, reinterpret_cast<LPSTR>(lParam),
                                static_cast<int>(wParam));
        }
        case WM_GETTEXTLENGTH: {
            auto record = FindWindowRecord(hWnd);
            if (!record) return 0;
            return static_cast<LRESULT>(record->state.Lock()->text.size());
        }
        case WM_PAINT:
            return nrv::DefaultPaint(hWnd);
        case WM_ERASEBKGND:
            return nrv::EraseWithClassBrush(hWnd, reinterpret_cast<HDC>(wParam));
        case WM_SYSCOMMAND:
            // The low four bits of a system command are for the system's own use, so 0xF063 has to
            // count as SC_CLOSE, 0xF060.
            if ((wParam & 0xFFF0) == SC_CLOSE) nrv::Send(hWnd, WM_CLOSE);
            return 0;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTMENU)
                nrv::PressMenuBar(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (wParam == HTVSCROLL || wParam == HTHSCROLL)
                nrv::TrackScrollBar(hWnd, static_cast<int>(wParam),
                                    POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_RBUTTONUP: {
            // A right click asks for the window's context menu, at the screen point.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hWnd, &at);
            return SendMessage(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd),
                               MAKELPARAM(at.x, at.y));
        }
        // Each level's default passes the message one parent further up until a procedure takes
        // it. The WS_CHILD test stops this at a popup, for which GetParent returns the owner.
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL:
            // A child leaves the wheel and its context menu to its parent when it has no use for
            // them.
            if (HWND parent = GetParent(hWnd);
                parent && (GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD))
                return SendMessage(parent, Msg, wParam, lParam);
            return 0;
        // Zero would mean refusal: for WM_QUERYENDSESSION it would object to the session's end.
        case WM_QUERYENDSESSION:
        case WM_POWERBROADCAST:
        case WM_DEVICECHANGE:
            return TRUE;
        default:
            if (nrv::IsControlColorMessage(Msg))
                return nrv::DefaultControlColor(Msg, reinterpret_cast<HDC>(wParam));
            return 0;
    }
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

// There are three ways to the text. The calling thread's own window is asked by message, so a
// procedure with its own idea of its text can answer. A window of another thread here is read from
// its record, which avoids waiting for that thread. Another process's window gives the title in
// its desktop entry.
int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
    nrv::FoundWindow found = nrv::LookUpWindow(hWnd);
    if (auto& record = found.own) {
        if (record->threadId == GetCurrentThreadId())
            return static_cast<int>(nrv::Send(hWnd, WM_GETTEXT,
                                              static_cast<WPARAM>(std::max(nMaxCount, 0)),
                                              reinterpret_cast<LPARAM>(lpString)));
        return nrv::CopyOut(record->state.Lock()->text, lpString, nMaxCount);
    }
    if (found.other) return nrv::CopyOut(found.other->title, lpString, nMaxCount);
    // An unknown window still leaves the caller a terminated, empty string.
    if (lpString && nMaxCount > 0) *lpString = '\0';
    return 0;
}

// Takes the same three ways as GetWindowText, so the length fits the text that call would give.
int GetWindowTextLength(HWND hWnd) {
    nrv::FoundWindow found = nrv::LookUpWindow(hWnd);
    if (auto& record = found.own) {
        if (record->threadId == GetCurrentThreadId())
            return static_cast<int>(nrv::Send(hWnd, WM_GETTEXTLENGTH));
        return static_cast<int>(record->state.Lock()->text.size());
    }
    return found.other ? static_cast<int>(found.other->title.size()) : 0;
}

BOOL SetWindowText(HWND hWnd, LPCSTR lpString) {
    if (!nrv::OwnWindow(hWnd)) return FALSE;  // the text's address would not cross processes
    return nrv::Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

// The result is whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return FALSE;
    bool show = nCmdShow != SW_HIDE;
    bool wasVisible = (record->state.Lock()->style & WS_VISIBLE) != 0;
    // WM_SHOWWINDOW is sent only on a real change, and before it: the handler still finds the old
    // style.
    if (show != wasVisible) {
        nrv::Send(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        nrv::ChangeWindow(*record, [&](WindowState& s) {
            if (show)
                s.style |= WS_VISIBLE;
            else
                s.style &= ~static_cast<DWORD>(WS_VISIBLE);
        });
        if (!show && record->TopLevel()) nrv::PassActivationFrom(hWnd);
        if (show) nrv::SetPaintNeeded(record, true);
    }
    // Outside the test above on purpose of effect: SW_SHOW on a top-level window that is already
    // visible still activates it, while the four commands listed show it without doing so.
    bool activates = show && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                     nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_MINIMIZE;
    if (activates && record->TopLevel()) nrv::ActivateTopLevel(hWnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return FALSE;
    bool dirty = record->state.Lock()->needsPaint;
    // Sends WM_PAINT directly, without waiting for the queue to run out of posted messages. A
    // clean window, or one hidden by itself or an ancestor, gets nothing and the call still
    // returns TRUE; a hidden window keeps its mark for later.
    if (dirty && nrv::ShownWithAncestors(hWnd)) nrv::Send(hWnd, WM_PAINT);
    return TRUE;
}

// A window has one mark for needing paint and not a region, so the rectangle and the erase flag
// play no part.
BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return FALSE;
    nrv::SetPaintNeeded(record, true);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT*) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return FALSE;
    // Clearing the mark is what ends the stream of WM_PAINT messages that GetMessage makes for the
    // window.
    nrv::SetPaintNeeded(record, false);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    return nrv::LookUpWindow(hWnd) ? TRUE : FALSE;
}

// For a window of this process the ancestors count too: a child with WS_VISIBLE in a hidden parent
// is not visible. For another process's window the desktop entry's flag decides.
BOOL IsWindowVisible(HWND hWnd) {
    nrv::FoundWindow found = nrv::LookUpWindow(hWnd);
    if (found.own) return nrv::ShownWithAncestors(hWnd) ? TRUE : FALSE;
    return found.other && found.other->visible ? TRUE : FALSE;
}

// Returns whether the window was disabled before. The old bit is read in the same change that
// writes the new one, so no other thread can alter it in between.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return FALSE;
    bool wasDisabled = false;
    nrv::ChangeWindow(*record, [&](WindowState& s) {
        wasDisabled = (s.style & WS_DISABLED) != 0;
        if (bEnable)
            s.style &= ~static_cast<DWORD>(WS_DISABLED);
        else
            s.style |= WS_DISABLED;
    });
    // Equal values mean a real change: a disabled window (true) being enabled (true) gets
    // WM_ENABLE, and one disabled again (true against false) does not. The cast makes any nonzero
    // BOOL count as true.
    if (wasDisabled == static_cast<bool>(bEnable))
        nrv::Send(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return FALSE;
    return (record->state.Lock()->style & WS_DISABLED) ? FALSE : TRUE;
}

HWND GetParent(HWND hWnd) {
    nrv::FoundWindow found = nrv::LookUpWindow(hWnd);
    if (!found.own) return nullptr;  // another process's top-level window has none here
    // The same field holds a child's parent and a top-level window's owner. The owner is reported
    // only for a popup; other top-level windows give null even when they have one.
    auto state = found.own->state.Lock();
    if (!state->TopLevel()) return state->parent;
    return (state->style & WS_POPUP) ? state->parent : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    nrv::FoundWindow found = nrv::LookUpWindow(hWnd);
    if (auto& record = found.own) {
        if (lpdwProcessId) *lpdwProcessId = nrv::ThisProcessId();
        return record->threadId;
    }
    // For an unknown window the result is 0 and the caller's process identifier is left untouched.
    if (!found.other) return 0;
    if (lpdwProcessId) *lpdwProcessId = found.other->pid;
    return found.other->tid;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Works on a copy of the list, so the callback may create or destroy windows without
    // disturbing the loop. A handle may therefore name a window that is gone by the time it is
    // passed.
    std::vector<nrv::desktop::TopLevelWindow> windows;
    if (!nrv::Desktop([&] { windows = nrv::desktop::TopLevelWindows(); })) return FALSE;
    // The first FALSE from the callback ends the walk and becomes the result.
    for (const auto& w : windows)
        if (!lpEnumFunc(w.hwnd, lParam)) return FALSE;
    return TRUE;
}

BOOL SetForegroundWindow(HWND hWnd) {
    if (!nrv::LookUpWindow(hWnd)) return FALSE;
    // Another process's window comes up with its group too: the desktop knows the owners.
    return nrv::ActivateTopLevel(nrv::TopLevelAncestor(hWnd)) ? TRUE : FALSE;
}

// Null also when the desktop tables cannot be read.
HWND GetForegroundWindow() {
    HWND hwnd = nullptr;
    nrv::Desktop([&] { hwnd = nrv::desktop::Foreground(); });
    return hwnd;
}

// Works in a fixed order: stacking, then the rectangle, then the messages about what changed, and
// last showing or hiding. The window thus has its new size before it appears.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return FALSE;
    if (!(uFlags & SWP_NOZORDER) && record->TopLevel()) {
        if (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST) {
            // The windows it owns go with it, into the band or out of it.
            nrv::BringGroupToTop(hWnd, hWndInsertAfter == HWND_TOPMOST);
        } else if (hWndInsertAfter == HWND_TOP) {
            nrv::BringGroupToTop(hWnd);
        } else if (hWndInsertAfter == HWND_BOTTOM) {
            nrv::Desktop([&] { nrv::desktop::LowerTopLevel(hWnd); });
        }
    } else if (!(uFlags & SWP_NOZORDER) && hWndInsertAfter != HWND_TOP &&
               hWndInsertAfter != HWND_BOTTOM && hWndInsertAfter != HWND_TOPMOST &&
               hWndInsertAfter != HWND_NOTOPMOST) {
        // A child goes right after the sibling named: next in the keyboard's order.
        nrv::PlaceChildAfter(hWnd, hWndInsertAfter);
    }
    RECT before{}, after{};
    // The old and new rectangles are copied out of the change, so the comparisons and messages
    // below need no lock and a handler may move the window again.
    nrv::ChangeWindow(*record, [&](WindowState& state) {
        before = state.rect;
        after = before;
        // A window at {10, 10, 110, 60} moved to 20, 30 becomes {20, 30, 120, 80}. If a size of 50
        // by 40 comes with it, the corner stays and the result is {20, 30, 70, 70}.
        if (!(uFlags & SWP_NOMOVE))
            after = RECT{X, Y, X + (before.right - before.left), Y + (before.bottom - before.top)};
        if (!(uFlags & SWP_NOSIZE)) {
            after.right = after.left + cx;
            after.bottom = after.top + cy;
        }
        state.rect = after;
    });
    // Compares sizes and not the flags, so a call that asks for the size the window already has
    // sends no WM_SIZE and causes no repaint.
    if (after.right - after.left != before.right - before.left ||
        after.bottom - after.top != before.bottom - before.top) {
        RECT client{};
        GetClientRect(hWnd, &client);
        nrv::Send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        nrv::SetPaintNeeded(record, true);
    }
    if (after.left != before.left || after.top != before.top)
        nrv::Send(hWnd, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
    // SWP_NOACTIVATE chooses the show command that leaves activation alone.
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

// The null window to insert after has no effect, as SWP_NOZORDER skips the stacking step.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record || !lpRect) return FALSE;
    RECT rect{};
    HWND parent = nullptr;
    {
        // The scope ends the state's lock before the parent's position is worked out, which needs
        // other windows' records.
        auto state = record->state.Lock();
        rect = state->rect;
        if (!state->TopLevel()) parent = state->parent;
    }
    // A child's rectangle is kept in its parent's client coordinates; this gives the screen's.
    POINT origin{0, 0};
    // With the parent's client area at 100, 200 on the screen, a child at {5, 5, 25, 15} comes out
    // as {105, 205, 125, 215}. A top-level window keeps the origin 0, 0.
    if (parent && !nrv::ClientOriginOnScreen(parent, origin)) return FALSE;
    *lpRect = RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x,
                   rect.bottom + origin.y};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record || !lpRect) return FALSE;
    auto state = record->state.Lock();
    // ClientArea places the area within the window, but callers get it moved to 0, 0: {4, 30, 204,
    // 130} becomes {0, 0, 200, 100}.
    RECT client = nrv::ClientArea(
        state->style, state->exStyle,
        SIZE{state->rect.right - state->rect.left, state->rect.bottom - state->rect.top},
        state->TopLevel() && state->menu);
    *lpRect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    nrv::FoundWindow found = nrv::LookUpWindow(hWnd);
    if (found.own) return nrv::CopyOut(found.own->className, lpClassName, nMaxCount);
    return found.other ? nrv::CopyOut(found.other->className, lpClassName, nMaxCount) : 0;
}

// A stored value may itself be 0, so only the last error tells a zero from a failure.
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return 0;
    auto state = record->state.Lock();
    switch (nIndex) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(state->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(state->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(state->parent);
        case GWLP_ID:
            return static_cast<LONG_PTR>(state->id);
        case GWL_STYLE:
            return static_cast<LONG_PTR>(state->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(state->exStyle);
        case GWLP_USERDATA:
            return state->userData;
        default:
            // Only whole slots can be addressed: index 8 is slot 1, and 12 is refused. A class
            // with 12 extra bytes has two slots, so 8 is its highest valid index.
            if (nIndex >= 0 && nIndex % 8 == 0 &&
                static_cast<std::size_t>(nIndex / 8) < state->extra.size())
                return state->extra[static_cast<std::size_t>(nIndex / 8)];
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    auto record = nrv::OwnWindow(hWnd);
    if (!record) return 0;
    LONG_PTR old = 0;
    bool valid = true;
    // The old value is taken in the same change that stores the new one, so two threads setting
    // the same field each get back what they really replaced.
    nrv::ChangeWindow(*record, [&](WindowState& s) {
        switch (nIndex) {
            case GWLP_WNDPROC:
                old = reinterpret_cast<LONG_PTR>(
                    std::exchange(s.proc, reinterpret_cast<WNDPROC>(dwNewLong)));
                break;
            case GWLP_HINSTANCE:
                old = reinterpret_cast<LONG_PTR>(
                    std::exchange(s.instance, reinterpret_cast<HINSTANCE>(dwNewLong)));
                break;
            case GWLP_ID:
                old = static_cast<LONG_PTR>(std::exchange(s.id, static_cast<UINT_PTR>(dwNewLong)));
                break;
            case GWL_STYLE:
                old = static_cast<LONG_PTR>(std::exchange(s.style, static_cast<DWORD>(dwNewLong)));
                break;
            case GWL_EXSTYLE:
                // The window edge follows from the other styles, so it is worked out afresh here
                // and the caller's own choice of that bit does not count.
                old = static_cast<LONG_PTR>(std::exchange(
                    s.exStyle, nrv::WithWindowEdge(s.style, static_cast<DWORD>(dwNewLong))));
                break;
            case GWLP_USERDATA:
                old = std::exchange(s.userData, dwNewLong);
                break;
            default:
                // The class's extra bytes, a pointer-sized value every eight bytes.
                if (nIndex >= 0 && nIndex % 8 == 0 &&
                    static_cast<std::size_t>(nIndex / 8) < s.extra.size())
                    old = std::exchange(s.extra[static_cast<std::size_t>(nIndex / 8)], dwNewLong);
                else
                    valid = false;
        }
    });
    // Nothing was changed in this case, and the result is 0.
    if (!valid) SetLastError(ERROR_INVALID_INDEX);
    return old;
}

// Keeps the low 32 bits, which is enough for styles and small numbers; a pointer would lose its
// upper half on a 64-bit build.
LONG GetWindowLong(HWND hWnd, int nIndex) {
    return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex));
}

// The new value is widened with its sign, so -1 fills the whole slot; the old value returned is
// cut to 32 bits.
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
    return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, dwNewLong));
}
