/*
 * Translates points between client and screen coordinates, grows a client rectangle to its window
 * frame, and finds the child under a point. The translations rest on one sum: client origins added
 * up the parent chain until a top-level window is reached.
 */
#include "platform/user32/windows/coordinates.h"

#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/painting/nonclient.h"
#include "platform/user32/painting/window_surfaces.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {

bool ClientOriginOnScreen(HWND hwnd, POINT& origin) {
    auto g = Geometry(hwnd);
    if (!g) return false;
    // A child's rect is relative to its parent's client area, hence the recursion: a child at left
    // 20 without a border, in a top-level window at 100 whose client starts at 8, gives 20 + 108 =
    // 128.
    origin = POINT{g->rect.left + g->client.left, g->rect.top + g->client.top};
    if (g->topLevel) return true;
    POINT parent{};
    if (!ClientOriginOnScreen(g->parent, parent)) return false;
    origin.x += parent.x;
    origin.y += parent.y;
    return true;
}

}  // namespace nrv

namespace {

bool Origin(HWND hwnd, POINT& origin) {
    if (!hwnd) {
        origin = POINT{0, 0};  // the desktop
        return true;
    }
    if (nrv::ClientOriginOnScreen(hwnd, origin)) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    POINT o{};
    if (!lpPoint || !Origin(hWnd, o)) return FALSE;
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    POINT o{};
    if (!lpPoint || !Origin(hWnd, o)) return FALSE;
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    POINT from{}, to{};
    // Both origins are resolved before any point changes, so a failure leaves the array untouched.
    if (!Origin(hWndFrom, from) || !Origin(hWndTo, to)) return 0;
    LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // Windows with equal origins also return 0; the cleared last error tells that apart from
    // failure.
    SetLastError(ERROR_SUCCESS);
    // Each offset keeps its low 16 bits: dx = -1 is stored as 0xFFFF.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect) return FALSE;
    nrv::FrameMetrics m = nrv::FrameOf(dwStyle, dwExStyle, bMenu != FALSE);
    lpRect->left -= m.left;
    lpRect->top -= m.top + m.caption + m.menuBar;
    lpRect->right += m.right + m.vscroll;
    lpRect->bottom += m.bottom + m.hscroll;
    return TRUE;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
    auto parent = nrv::Geometry(hWndParent);
    if (!parent) return nullptr;
    // Point is in client coordinates, so the client rectangle is moved to start at 0,0.
    RECT client{0, 0, parent->client.right - parent->client.left,
                parent->client.bottom - parent->client.top};
    if (!PtInRect(&client, Point)) return nullptr;
    // The topmost child holding the point: children made later lie over earlier ones.
    HWND found = hWndParent;
    for (HWND child : nrv::ChildWindows(hWndParent)) {
        auto g = nrv::Geometry(child);
        if (g && PtInRect(&g->rect, Point)) found = child;
    }
    return found;
}
