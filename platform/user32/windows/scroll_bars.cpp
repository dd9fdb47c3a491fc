/*
 * Keeps, draws and tracks the scroll bars at the right and bottom edges of a window, and
 * implements the Win32 calls that read and change them. Each bar's range, page and position live
 * in the window's record and are changed under its lock; messages and repaints wait until the lock
 * is released. Drawing and mouse tracking share one layout calculation, so the mouse meets the
 * pieces where they are drawn. A press on a bar runs its own message loop, which turns the mouse
 * into WM_VSCROLL or WM_HSCROLL requests. The window's handler answers by setting a position,
 * which RequestedScrollPos can work out for it.
 */
#include "platform/user32/windows/scroll_bars.h"

#include <algorithm>

#include "platform/gdi32/drawing.h"
#include "platform/include/dialogs.h"
#include "platform/include/handles.h"
#include "platform/include/menus.h"
#include "platform/include/user_messages.h"
#include "platform/user32/painting/edges.h"
#include "platform/user32/painting/nonclient.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

constexpr int kMinThumb = 8;  // the shortest a thumb is drawn

// Named as for a vertical bar: on a horizontal one LineUp is the left arrow and PageDown the track
// right of the thumb. None also stands for the track of a bar without a thumb.
enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Where the pieces of one bar lie along it, in pixels from its start.
struct BarLayout {
    RECT rect{};  // the whole bar, in the window's coordinates
    bool vertical = true;
    int length = 0;
    int arrow = 0;        // each arrow button's length
    int thumbStart = 0;   // from the bar's start
    int thumbLength = 0;  // 0: no thumb (disabled, or no room)
};

// The range holds max - min + 1 positions, so a page above max - min covers them all. For 0..99 a
// page of 99 still scrolls, between 0 and 1, and a page of 100 does not. The first test also keeps
// a negative difference away from the unsigned cast.
bool Unscrollable(const ScrollBarState& s) {
    return s.min >= s.max || s.page > static_cast<UINT>(s.max - s.min);
}

// At the last position the page ends exactly on max: 0..99 with a page of 10 gives 90, showing 90
// to 99. Pages of 0 and 1 both leave max itself reachable.
int MaxPos(const ScrollBarState& s) {
    return s.max - std::max<int>(static_cast<int>(s.page) - 1, 0);
}

// The inner max keeps the upper limit from falling below min when the page is larger than the
// range. For 0..9 with a page of 20, MaxPos is -10 and the result is 0.
int ClampPos(const ScrollBarState& s, int pos) {
    return std::max(s.min, std::min(pos, std::max(s.min, MaxPos(s))));
}

// The bar's rectangle beside a client area (both relative to the window's top left corner).
RECT BarRect(int bar, RECT client) {
    // Each bar stops where the client area does, so with both shown the corner square belongs to
    // neither.
    if (bar == SB_VERT)
        return RECT{client.right, client.top, client.right + kScrollBarSize, client.bottom};
    return RECT{client.left, client.bottom, client.right, client.bottom + kScrollBarSize};
}

// The thumb's start for a position, with `pixels` of track beyond the thumb's length.
int ThumbStartFor(const ScrollBarState& s, int arrow, int pixels, int pos) {
    // A single reachable position would mean a division by zero below. The product is taken in 64
    // bits because pixels times a large range can overflow an int. With arrow 16, 60 spare pixels
    // and positions 0..90, position 45 starts the thumb at 16 + 60 * 45 / 90 = 46.
    int top = MaxPos(s);
    if (s.min >= top) return arrow;
    return arrow + static_cast<int>(static_cast<long long>(pixels) * (pos - s.min) / (top - s.min));
}

BarLayout LayoutBar(int bar, RECT client, const ScrollBarState& s) {
    BarLayout l;
    l.rect = BarRect(bar, client);
    l.vertical = bar == SB_VERT;
    l.length = l.vertical ? l.rect.bottom - l.rect.top : l.rect.right - l.rect.left;
    // An arrow takes at most half the bar, so the two never overlap; on a bar too short for full
    // buttons the track shrinks to 0 or 1 pixel.
    l.arrow = std::min(kScrollBarSize, l.length / 2);
    int track = l.length - 2 * l.arrow;
    // Returning here leaves thumbLength at 0, which DrawBar and PartAt take as no thumb.
    if (s.disabledArrows == ESB_DISABLE_BOTH || Unscrollable(s) || track <= 0) return l;
    // Without a page size the thumb is as long as the bar is wide. With one it is the page's share
    // of the track: 100 pixels for 0..99 and a page of 25 give 25, while a page of 2 would give 2
    // and is raised to 8.
    int thumb = kScrollBarSize;
    if (s.page)
        thumb = std::max(kMinThumb, static_cast<int>(static_cast<long long>(track) * s.page /
                                                     (s.max - s.min + 1)));
    if (thumb > track) return l;
    l.thumbLength = thumb;
    // During a drag the thumb follows the mouse, even if the program has not taken that position
    // over.
    l.thumbStart = ThumbStartFor(s, l.arrow, track - thumb, s.tracking ? s.trackPos : s.pos);
    return l;
}

// A stretch along the bar as a rectangle in the bar's coordinates.
RECT Stretch(const BarLayout& l, int from, int to) {
    if (l.vertical) return RECT{l.rect.left, l.rect.top + from, l.rect.right, l.rect.top + to};
    return RECT{l.rect.left + from, l.rect.top, l.rect.left + to, l.rect.bottom};
}

// The ranges are half-open, so a pixel belongs to one part only. With length 100, arrow 16 and a
// thumb of 20 at 30, offset 29 is PageUp, 30 to 49 Thumb, 50 PageDown and 84 LineDown. The arrows
// are tested before the thumb's presence, so they are found on a bar without one.
Part PartAt(const BarLayout& l, int along) {
    if (along < 0 || along >= l.length) return Part::None;
    if (along < l.arrow) return Part::LineUp;
    if (along >= l.length - l.arrow) return Part::LineDown;
    if (!l.thumbLength) return Part::None;
    if (along < l.thumbStart) return Part::PageUp;
    if (along >= l.thumbStart + l.thumbLength) return Part::PageDown;
    return Part::Thumb;
}

RECT Offset(RECT r, POINT by) {
    return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// An arrow button: a solid triangle four rows deep pointing up (0), down (1), left (2) or
// right (3); a disabled one is engraved in grey with a white shadow.
void DrawArrowButton(gdi::DeviceContext& dc, RECT box, int direction, bool enabled) {
    RECT face = box;
    DrawEdgeOn(dc, face, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    auto triangle = [&](LONG cx, LONG cy, COLORREF ink) {
        // Each step fills a line one pixel thick. Pointing up, the widths run 1, 3, 5, 7 from cy -
        // 2 down to cy + 1; pointing down, they run 7, 5, 3, 1.
        for (int i = 0; i < 4; ++i) {
            switch (direction) {
                case 0:
                    gdi::FillDeviceRect(dc, RECT{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, ink);
                    break;
                case 1:
                    gdi::FillDeviceRect(dc, RECT{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, ink);
                    break;
                case 2:
                    gdi::FillDeviceRect(dc, RECT{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, ink);
                    break;
                default:
                    gdi::FillDeviceRect(dc, RECT{cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i}, ink);
                    break;
            }
        }
    };
    LONG cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // The shadow goes first, one pixel right and down, so that the grey triangle covers it where
    // the two overlap.
    if (!enabled) triangle(cx + 1, cy + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    triangle(cx, cy, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void DrawBar(gdi::DeviceContext& dc, POINT at, int bar, RECT client, const ScrollBarState& s) {
    BarLayout l = LayoutBar(bar, client, s);
    // Shifted once, after the layout, so each Stretch below is already in device coordinates.
    l.rect = Offset(l.rect, at);
    bool scrollable = s.disabledArrows != ESB_DISABLE_BOTH && !Unscrollable(s);
    // Directions come in pairs, 0 and 1 or 2 and 3, so first + 1 is the button at the far end.
    int first = l.vertical ? 0 : 2;
    DrawArrowButton(dc, Stretch(l, 0, l.arrow), first,
                    scrollable && !(s.disabledArrows & ESB_DISABLE_LTUP));
    DrawArrowButton(dc, Stretch(l, l.length - l.arrow, l.length), first + 1,
                    scrollable && !(s.disabledArrows & ESB_DISABLE_RTDN));
    // The era's checkerboard of button face and highlight, the thumb a raised button on it.
    RECT track = Stretch(l, l.arrow, l.length - l.arrow);
    if (track.right > track.left && track.bottom > track.top)
        gdi::DitherDeviceRect(dc, track, GetSysColor(COLOR_BTNFACE),
                              GetSysColor(COLOR_BTNHIGHLIGHT));
    if (l.thumbLength) {
        RECT thumb = Stretch(l, l.thumbStart, l.thumbStart + l.thumbLength);
        DrawEdgeOn(dc, thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

// A copy of what laying out one bar needs, usable without the window's lock. It does not follow
// later changes to the window.
struct BarOfWindow {
    RECT client{};  // relative to the window's top left corner
    RECT window{};  // on the screen
    ScrollBarState state;
    DWORD style = 0;
};

// Returns a bar's state even when the window's style does not show that bar, so callers must test
// `style` against BarStyle.
std::optional<BarOfWindow> FindBar(HWND hwnd, int bar) {
    auto record = FindWindowRecord(hwnd);
    RECT window{};
    if (!record || !GetWindowRect(hwnd, &window)) return std::nullopt;
    auto s = record->state.Lock();
    BarOfWindow b;
    b.style = s->style;
    b.window = window;
    b.client = ClientArea(s->style, s->exStyle,
                          SIZE{s->rect.right - s->rect.left, s->rect.bottom - s->rect.top},
                          s->TopLevel() && s->menu);
    b.state = s->scrollBars.Of(bar);
    return b;
}

DWORD BarStyle(int bar) {
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// How far along the bar a screen point lies.
int Along(const BarOfWindow& b, const BarLayout& l, POINT screen) {
    // The layout's rectangle must still be relative to the window here, not shifted as DrawBar
    // does.
    return l.vertical ? screen.y - b.window.top - l.rect.top
                      : screen.x - b.window.left - l.rect.left;
}

// The position travels in the high word of wParam and is cut to 16 bits: 70000 arrives as 4464.
// Handlers that need more read nTrackPos instead. An lParam of 0 marks a window's own bar, not a
// scroll bar control.
void SendScroll(HWND hwnd, int bar, WORD request, int pos = 0) {
    SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(request, static_cast<WORD>(pos)), 0);
}

// Looks the window up again on each call, because a scroll handler may have destroyed it during
// the drag; then nothing is done.
void SetTracking(HWND hwnd, int bar, bool tracking, int pos) {
    if (auto record = FindWindowRecord(hwnd)) {
        auto s = record->state.Lock();
        s->scrollBars.Of(bar).tracking = tracking;
        s->scrollBars.Of(bar).trackPos = pos;
    }
}

// The position the thumb stands for when its start is at THUMBSTART.
int PosForThumb(const BarLayout& l, const ScrollBarState& s, int thumbStart) {
    // The inverse of ThumbStartFor, with half the divisor added to round to the nearest position.
    // With arrow 16, 60 spare pixels and positions 0..90, a start of 46 gives (30 * 90 + 30) / 60
    // = 45. Clamping keeps a drag past either end at that end.
    int pixels = l.length - 2 * l.arrow - l.thumbLength;
    if (pixels <= 0) return s.min;
    int into = std::clamp(thumbStart - l.arrow, 0, pixels);
    int span = MaxPos(s) - s.min;
    return s.min + static_cast<int>((static_cast<long long>(into) * span + pixels / 2) / pixels);
}

}  // namespace

// The style bits alone decide which bars appear; one with nothing to scroll is still drawn, with
// grey arrows and no thumb.
void DrawScrollBars(gdi::DeviceContext& dc, POINT at, DWORD style, RECT client,
                    const WindowScrollBars& bars) {
    if (style & WS_VSCROLL) DrawBar(dc, at, SB_VERT, client, bars.vert);
    if (style & WS_HSCROLL) {
        DrawBar(dc, at, SB_HORZ, client, bars.horz);
        if (style & WS_VSCROLL)  // the corner between the two bars
            gdi::FillDeviceRect(
                dc,
                Offset(RECT{client.right, client.bottom, client.right + kScrollBarSize,
                            client.bottom + kScrollBarSize},
                       at),
                GetSysColor(COLOR_BTNFACE));
    }
}

// Disabled bars are hit as well, and TrackScrollBar then sends no line or page request for them.
// The result 0 means neither bar.
int ScrollBarHitTest(HWND hwnd, POINT screen) {
    for (int bar : {SB_VERT, SB_HORZ}) {
        auto b = FindBar(hwnd, bar);
        if (!b || !(b->style & BarStyle(bar))) continue;
        RECT r = Offset(BarRect(bar, b->client), POINT{b->window.left, b->window.top});
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
            return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    }
    return 0;
}

// Does not return until the button comes up or the message loop ends. Arrow and page requests are
// sent once, at the press, and SB_ENDSCROLL closes the sequence whichever part was pressed.
void TrackScrollBar(HWND hwnd, int hitTest, POINT screen) {
    int bar = hitTest == HTVSCROLL ? SB_VERT : SB_HORZ;
    auto b = FindBar(hwnd, bar);
    if (!b || !(b->style & BarStyle(bar))) return;
    // This layout and the state in `b` stay as they were at the press, so a handler that changes
    // the range during a drag does not shift the mapping from mouse to position.
    BarLayout l = LayoutBar(bar, b->client, b->state);
    bool scrollable = b->state.disabledArrows != ESB_DISABLE_BOTH && !Unscrollable(b->state);
    Part part = scrollable ? PartAt(l, Along(*b, l, screen)) : Part::None;
    if (part == Part::LineUp && !(b->state.disabledArrows & ESB_DISABLE_LTUP))
        SendScroll(hwnd, bar, SB_LINEUP);
    if (part == Part::LineDown && !(b->state.disabledArrows & ESB_DISABLE_RTDN))
        SendScroll(hwnd, bar, SB_LINEDOWN);
    if (part == Part::PageUp) SendScroll(hwnd, bar, SB_PAGEUP);
    if (part == Part::PageDown) SendScroll(hwnd, bar, SB_PAGEDOWN);
    // Keeps the thumb from jumping to put its start under the mouse. Pressed at 40 with the thumb
    // at 30, this is 10, and a move to 55 asks for a thumb start of 45.
    int grabbedAt = Along(*b, l, screen) - l.thumbStart;
    int pos = b->state.pos;
    if (part == Part::Thumb) SetTracking(hwnd, bar, true, pos);
    // The mouse belongs to the bar until its button comes up, whichever window it is over.
    MSG msg{};
    // GetMessage gives 0 for WM_QUIT and -1 for an error, and both end the loop.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // Other parts have had their request already; the mouse is only swallowed until the
            // button comes up.
            if (part != Part::Thumb) {
                if (msg.message == WM_LBUTTONUP) break;
                continue;
            }
            POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // The coordinates are relative to the window the message names, which need not be
            // `hwnd`, so that window converts them.
            ClientToScreen(msg.hwnd, &at);
            int wanted = PosForThumb(l, b->state, Along(*b, l, at) - grabbedAt);
            if (wanted != pos) {
                pos = wanted;
                // Stored before the message goes out, so a handler that calls GetScrollInfo
                // already finds this position in nTrackPos.
                SetTracking(hwnd, bar, true, pos);
                SendScroll(hwnd, bar, SB_THUMBTRACK, pos);
            }
            // The release has passed through the step above like a move, so SB_THUMBPOSITION
            // carries the final position.
            if (msg.message == WM_LBUTTONUP) {
                SendScroll(hwnd, bar, SB_THUMBPOSITION, pos);
                break;
            }
            continue;
        }
        // Further presses are dropped, while other messages are dispatched so that timers and
        // painting go on during the drag.
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // GetMessage has taken WM_QUIT off the queue; posting it again lets the caller's own loop end
    // too.
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    // Tracking ends before the last message, so its handler reads nTrackPos as the position the
    // program settled on.
    SetTracking(hwnd, bar, false, pos);
    SendScroll(hwnd, bar, SB_ENDSCROLL);
}

// Only computes a position and leaves the bar unchanged. For 0..99 with a page of 10 at position
// 85, SB_PAGEDOWN gives 95, which ClampPos brings down to 90; SB_BOTTOM ends at 90 in the same
// way.
int RequestedScrollPos(HWND hwnd, int bar, WPARAM request, int line) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si)) return 0;
    // At least 1, so that page requests still move a bar without a page size.
    int page = std::max(1, static_cast<int>(si.nPage));
    int pos = si.nPos;
    switch (LOWORD(request)) {
        case SB_LINEUP:
            pos -= line;
            break;
        case SB_LINEDOWN:
            pos += line;
            break;
        case SB_PAGEUP:
            pos -= page;
            break;
        case SB_PAGEDOWN:
            pos += page;
            break;
        case SB_TOP:
            pos = si.nMin;
            break;
        case SB_BOTTOM:
            pos = si.nMax;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // Tracking is still on when SB_THUMBPOSITION is sent, so this is the full position at
            // the release.
            pos = si.nTrackPos;
            break;
        default:
            break;
    }
    // ClampPos reads only the range and the page, so a temporary state with those three fields is
    // enough.
    ScrollBarState s;
    s.min = si.nMin;
    s.max = si.nMax;
    s.page = si.nPage;
    return ClampPos(s, pos);
}

}  // namespace nrv

namespace {

using nrv::ScrollBarState;

// The window's own bar under its lock; null for a bar this layer does not keep.
template <class F>
auto WithBar(HWND hwnd, int bar, F&& f) -> decltype(f(std::declval<ScrollBarState&>(), DWORD{})) {
    // The callback runs with the window's lock held, so work that locks the window again, such as
    // ShowBars, has to wait until this returns. On failure the result is the zero value of the
    // callback's type, 0 or FALSE.
    auto record = nrv::FindWindowRecord(hwnd);
    if (!record || (bar != SB_VERT && bar != SB_HORZ)) {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    auto s = record->state.Lock();
    return f(s->scrollBars.Of(bar), s->style);
}

// Shows or hides the window's bars by their styles; the client area follows.
void ShowBars(HWND hwnd, DWORD bars, bool show) {
    auto record = nrv::FindWindowRecord(hwnd);
    if (!record) return;
    bool changed = false;
    {
        auto s = record->state.Lock();
        DWORD style = show ? (s->style | bars) : (s->style & ~bars);
        changed = style != s->style;
        s->style = style;
    }
    // Done after the lock's block has closed, and only for a real change, so setting the same
    // range repeatedly causes no repaint here.
    if (changed) InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

// Returns the position after clamping. The callback only notes in `look` what should happen to the
// bar, and it is carried out once the lock is free. If the window or bar is refused, `look` stays
// Keep and no style changes.
int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
    if (!lpsi) return 0;
    enum class Look { Keep, Show, Hide, Disable };
    Look look = Look::Keep;
    int pos = WithBar(hwnd, nBar, [&](ScrollBarState& s, DWORD) {
        if (lpsi->fMask & SIF_RANGE) {
            s.min = lpsi->nMin;
            // A maximum below the minimum is raised to it, so the unsigned casts of max - min
            // never see a negative number.
            s.max = std::max(lpsi->nMin, lpsi->nMax);
        }
        if (lpsi->fMask & SIF_PAGE) s.page = lpsi->nPage;
        // Applied even when no page is given, since the range may have shrunk: for 0..99 a page of
        // 500 becomes 100.
        s.page = std::min<UINT>(s.page, static_cast<UINT>(s.max - s.min + 1));
        if (lpsi->fMask & SIF_POS) s.pos = lpsi->nPos;
        // Must follow the range and the page, which set the last reachable position.
        s.pos = nrv::ClampPos(s, s.pos);
        // A call that sets only the position leaves the bar's visibility alone. When the page
        // covers the range, as 10 does for 0..9, the bar is hidden, or with SIF_DISABLENOSCROLL
        // shown with both arrows disabled.
        if (lpsi->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
            if (!nrv::Unscrollable(s)) {
                look = Look::Show;
                if (lpsi->fMask & SIF_DISABLENOSCROLL) s.disabledArrows = ESB_ENABLE_BOTH;
            } else if (lpsi->fMask & SIF_DISABLENOSCROLL) {
                look = Look::Disable;
                s.disabledArrows = ESB_DISABLE_BOTH;
            } else {
                look = Look::Hide;
            }
        }
        return s.pos;
    });
    DWORD style = nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (look == Look::Show || look == Look::Disable) ShowBars(hwnd, style, true);
    if (look == Look::Hide) ShowBars(hwnd, style, false);
    (void)redraw;  // the bars are drawn from their state whenever the window is
    return pos;
}

// Fields whose mask bit is not set keep the caller's values. Outside a drag nTrackPos equals the
// position.
BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
    if (!lpsi) return FALSE;
    return WithBar(hwnd, nBar, [&](ScrollBarState& s, DWORD) {
        if (lpsi->fMask & SIF_RANGE) {
            lpsi->nMin = s.min;
            lpsi->nMax = s.max;
        }
        if (lpsi->fMask & SIF_PAGE) lpsi->nPage = s.page;
        if (lpsi->fMask & SIF_POS) lpsi->nPos = s.pos;
        if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = s.tracking ? s.trackPos : s.pos;
        return TRUE;
    });
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    // Read first, because SetScrollInfo returns the new position and not the old one.
    int old = GetScrollPos(hWnd, nBar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return old;
}

// A position of 0 and a failed lookup look the same to the caller.
int GetScrollPos(HWND hWnd, int nBar) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    // Tested here because the 0 that SetScrollInfo returns on failure could also be a position.
    // The call below also clamps the position and hides the bar when the new range leaves nothing
    // to scroll.
    if (!nrv::FindWindowRecord(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &si)) return FALSE;
    if (lpMinPos) *lpMinPos = si.nMin;
    if (lpMaxPos) *lpMaxPos = si.nMax;
    return TRUE;
}

// Changes only the style bits; range, page and position stay for when the bar is shown again.
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    if (!nrv::FindWindowRecord(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD bars = wBar == SB_BOTH   ? WS_VSCROLL | WS_HSCROLL
                 : wBar == SB_VERT ? WS_VSCROLL
                 : wBar == SB_HORZ ? WS_HSCROLL
                                   : 0;
    if (!bars) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ShowBars(hWnd, bars, bShow != FALSE);
    return TRUE;
}

// TRUE means that the arrow flags changed; setting the flags a bar already has gives FALSE.
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
    auto apply = [&](int bar) {
        return WithBar(hWnd, bar, [&](ScrollBarState& s, DWORD) {
            bool changed = s.disabledArrows != (wArrows & ESB_DISABLE_BOTH);
            s.disabledArrows = wArrows & ESB_DISABLE_BOTH;
            return changed ? TRUE : FALSE;
        });
    };
    // The single | makes both calls run; || would skip the horizontal bar once the vertical one
    // had returned TRUE.
    if (wSBflags == SB_BOTH) return apply(SB_VERT) | apply(SB_HORZ);
    return apply(static_cast<int>(wSBflags));
}
