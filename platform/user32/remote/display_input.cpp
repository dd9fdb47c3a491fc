#include "platform/user32/remote/display_input.h"

#include <cstdlib>

#include "platform/include/dialogs.h"
#include "platform/include/machine_time.h"
#include "platform/include/menus.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/controls/popup_menu.h"
#include "platform/user32/painting/nonclient.h"
#include "platform/user32/windows/window_classes.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

constexpr int kDoubleClickSlack = 2;  // half of the double-click rectangle's 4 pixels
// A key message's reserved bit: its scan-code byte holds the layout's character instead.
constexpr LPARAM kLayoutCharacter = LPARAM{1} << 25;
// Marks of a key message (a reserved bit) and of a wheel message (a key-state bit Windows leaves
// unused) that go to the focus the thread has when it takes them out.
constexpr LPARAM kKeyToFocus = LPARAM{1} << 26;
constexpr WORD kWheelToFocus = 0x8000;

// The window of TOP's that has the focus, else TOP itself.
HWND FocusWithin(HWND top) {
    HWND focus = GetFocus();
    return focus && (focus == top || IsDescendantWindow(focus, top)) ? focus : top;
}

WPARAM PackPointer(const PointerEvent& e) {
    auto high = e.kind == PointerKind::Wheel ? static_cast<WORD>(e.notches) : e.keys;
    return MAKEWPARAM(
        static_cast<WORD>(static_cast<WORD>(e.kind) | static_cast<WORD>(e.button) << 4), high);
}

PointerEvent UnpackPointer(WPARAM wParam, LPARAM lParam) {
    PointerEvent e;
    e.kind = static_cast<PointerKind>(LOWORD(wParam) & 0xF);
    e.button = static_cast<PointerButton>((LOWORD(wParam) >> 4) & 0xF);
    if (e.kind == PointerKind::Wheel)
        e.notches = static_cast<short>(HIWORD(wParam));
    else
        e.keys = HIWORD(wParam);
    e.at = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return e;
}

// The press a double click would follow, per thread as Windows keeps it per queue.
struct LastPress {
    HWND target = nullptr;
    PointerButton button = PointerButton::Left;
    DWORD time = 0;
    POINT at{};
};
thread_local std::optional<LastPress> t_lastPress;
thread_local HWND t_closeBoxPressed = nullptr;

bool Contains(HWND hwnd, POINT screen) {
    RECT r{};
    return GetWindowRect(hwnd, &r) && PtInRect(&r, screen);
}

// The deepest shown child under the point; a disabled one passes the mouse to its parent.
HWND WindowUnder(HWND top, POINT screen) {
    HWND window = top;
    for (;;) {
        HWND found = nullptr;
        // Children made later lie over those made before.
        for (HWND child : ChildWindows(window))
            if ((GetWindowLongPtr(child, GWL_STYLE) & WS_VISIBLE) && Contains(child, screen))
                found = child;
        if (!found || !IsWindowEnabled(found)) return window;
        window = found;
    }
}

bool InClientArea(HWND hwnd, POINT screen) {
    POINT p = screen;
    RECT client{};
    return ScreenToClient(hwnd, &p) && GetClientRect(hwnd, &client) && PtInRect(&client, p);
}

bool TakesDoubleClicks(HWND hwnd) {
    char name[256] = {};
    if (!GetClassName(hwnd, name, sizeof name)) return false;
    auto cls = FindWindowClass(name);
    return cls && (cls->info.style & CS_DBLCLKS);
}

UINT ButtonMessage(PointerButton button, PointerKind kind, bool twice) {
    UINT down = button == PointerButton::Left    ? WM_LBUTTONDOWN
                : button == PointerButton::Right ? WM_RBUTTONDOWN
                                                 : WM_MBUTTONDOWN;
    if (kind == PointerKind::Up) return down + 1;
    return twice ? down + 2 : down;
}

// Whether this press follows the last one closely enough, in time and place, to be its double.
bool IsSecondPress(HWND target, const PointerEvent& e) {
    DWORD now = GetTickCount();
    bool twice = t_lastPress && t_lastPress->target == target && t_lastPress->button == e.button &&
                 now - t_lastPress->time <= GetDoubleClickTime() &&
                 std::abs(t_lastPress->at.x - e.at.x) <= kDoubleClickSlack &&
                 std::abs(t_lastPress->at.y - e.at.y) <= kDoubleClickSlack &&
                 TakesDoubleClicks(target);
    if (twice)
        t_lastPress.reset();  // a third press starts anew
    else
        t_lastPress = LastPress{target, e.button, now, e.at};
    return twice;
}

// Whether SCREEN is on the close box of a top-level window's caption.
bool InCloseBox(HWND top, POINT screen) {
    auto style = static_cast<DWORD>(GetWindowLongPtr(top, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtr(top, GWL_EXSTYLE));
    if ((style & WS_CAPTION) != WS_CAPTION || !(style & WS_SYSMENU)) return false;
    RECT w{};
    if (!GetWindowRect(top, &w)) return false;
    RECT box = CloseBoxOf(style, exStyle, SIZE{w.right - w.left, w.bottom - w.top},
                          GetMenu(top) != nullptr);
    OffsetRect(&box, w.left, w.top);
    return PtInRect(&box, screen) != FALSE;
}

bool InMenuBar(HWND top, POINT screen) {
    if (!GetMenu(top)) return false;
    auto style = static_cast<DWORD>(GetWindowLongPtr(top, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtr(top, GWL_EXSTYLE));
    RECT w{};
    if (!GetWindowRect(top, &w)) return false;
    FrameMetrics m = FrameOf(style, exStyle, true);
    int barTop = w.top + m.top + m.caption;
    return screen.y >= barTop && screen.y < barTop + m.menuBar;
}

void NonClientPress(HWND top, const PointerEvent& e) {
    if (e.button != PointerButton::Left) return;
    if (e.kind == PointerKind::Down) {
        t_closeBoxPressed = InCloseBox(top, e.at) ? top : nullptr;
        if (InMenuBar(top, e.at))
            PostMessage(top, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(e.at.x, e.at.y));
        return;
    }
    // The close box acts when the button comes up over it, as it went down.
    if (t_closeBoxPressed == top && InCloseBox(top, e.at))
        PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    t_closeBoxPressed = nullptr;
}

LRESULT HandlePointer(HWND top, const PointerEvent& e) {
    SetCursorPos(e.at.x, e.at.y);
    bool menu = IsTrackedMenuWindow(top);
    // A disabled window (the owner of a modal dialog) takes no input.
    if (!IsWindowEnabled(top)) return 1;
    if (e.kind == PointerKind::Down) {
        // The machine has one mouse: a press anywhere but in an open menu closes the menus.
        CancelOpenMenus(top);
        if (!menu && GetForegroundWindow() != top) SetForegroundWindow(top);
    }
    if (e.kind == PointerKind::Wheel) {
        PostMessage(top, WM_MOUSEWHEEL,
                    MAKEWPARAM(e.keys | kWheelToFocus, static_cast<WORD>(e.notches * WHEEL_DELTA)),
                    MAKELPARAM(e.at.x, e.at.y));
        return 1;
    }
    if (!InClientArea(top, e.at)) {
        if (e.kind != PointerKind::Move) NonClientPress(top, e);
        return 1;
    }
    HWND target = WindowUnder(top, e.at);
    POINT client = e.at;
    ScreenToClient(target, &client);
    LPARAM where = MAKELPARAM(client.x, client.y);
    if (e.kind == PointerKind::Move) {
        PostMessage(target, WM_MOUSEMOVE, e.keys, where);
        return 1;
    }
    bool twice = e.kind == PointerKind::Down && IsSecondPress(target, e);
    PostMessage(target, ButtonMessage(e.button, e.kind, twice), e.keys, where);
    return 1;
}

LRESULT HandleKey(HWND top, WPARAM wParam) {
    if (!IsWindowEnabled(top)) return 1;
    UINT key = wParam & 0xFF;
    bool down = (wParam & 0x100) != 0;
    auto character = static_cast<unsigned char>((wParam >> 16) & 0xFF);
    LPARAM lParam = 1 | kKeyToFocus;  // one press
    if (down)
        lParam |= kLayoutCharacter | static_cast<LPARAM>(character) << 16;
    else
        lParam |= LPARAM{3} << 30;  // the key was down and is being released
    PostMessage(top, down ? WM_KEYDOWN : WM_KEYUP, key, lParam);
    return 1;
}

}  // namespace

bool PostPointer(HWND topLevel, const PointerEvent& event) {
    return PostMessage(topLevel, WM_NRV_POINTER, PackPointer(event),
                       MAKELPARAM(static_cast<WORD>(event.at.x), static_cast<WORD>(event.at.y))) !=
           FALSE;
}

bool PostKey(HWND topLevel, const KeyEvent& event) {
    WPARAM packed =
        (event.key & 0xFF) | (event.down ? 0x100 : 0) | static_cast<WPARAM>(event.character) << 16;
    return PostMessage(topLevel, WM_NRV_KEY, packed, 0) != FALSE;
}

LRESULT HandleDisplayInput(HWND topLevel, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!topLevel) return 0;
    if (message == WM_NRV_POINTER) return HandlePointer(topLevel, UnpackPointer(wParam, lParam));
    if (message == WM_NRV_KEY) return HandleKey(topLevel, wParam);
    return 0;
}

void ResolveFocusedInput(MSG& msg) {
    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && (msg.lParam & kKeyToFocus)) {
        msg.lParam &= ~kKeyToFocus;
        msg.hwnd = FocusWithin(msg.hwnd);
    } else if (msg.message == WM_MOUSEWHEEL && (LOWORD(msg.wParam) & kWheelToFocus)) {
        msg.wParam = MAKEWPARAM(LOWORD(msg.wParam) & ~kWheelToFocus, HIWORD(msg.wParam));
        msg.hwnd = FocusWithin(msg.hwnd);
    }
}

bool CarriesCharacter(LPARAM keyLParam, unsigned char& character) {
    if (!(keyLParam & kLayoutCharacter)) return false;
    character = static_cast<unsigned char>((keyLParam >> 16) & 0xFF);
    return true;
}

}  // namespace nrv
