// Painting: window contexts over the windows' client surfaces, WM_PAINT's begin and end, and
// the window system's default painting.
#include "platform/gdi32/device_context.h"
#include "platform/gdi32/drawing.h"
#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/screen_changes.h"
#include "platform/user32/painting/paint_defaults.h"
#include "platform/user32/painting/window_surfaces.h"
#include "platform/user32/windows/window_classes.h"
#include "platform/user32/windows/window_table.h"

namespace {

// A null window means the whole screen. Every context opened here stays registered until
// RemoveDeviceContext takes it out, which ReleaseDC and EndPaint do for their callers.
HDC OpenClientContext(HWND hWnd) {
    if (!hWnd) {
        auto screen = nrv::ScreenSurface();
        return nrv::gdi::AddDeviceContext(OBJ_DC, nullptr, screen,
                                          RECT{0, 0, screen->Width(), screen->Height()});
    }
    auto surface = nrv::ClientSurface(hWnd);
    if (!surface) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return nrv::gdi::AddDeviceContext(OBJ_DC, hWnd, surface,
                                      RECT{0, 0, surface->Width(), surface->Height()});
}

}  // namespace

namespace nrv {

LRESULT EraseWithClassBrush(HWND hwnd, HDC hdc) {
    auto g = Geometry(hwnd);
    if (!g) return 0;
    auto cls = FindWindowClass(g->className.c_str());
    // When 0 comes back as the answer to WM_ERASEBKGND, BeginPaint sets fErase, which tells the
    // program that the background is still to be drawn.
    if (!cls || !cls->info.hbrBackground) return 0;
    HBRUSH brush = cls->info.hbrBackground;
    // A class brush may name a system colour as its index plus one.
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    // COLOR_WINDOW is 5, so a class that gives COLOR_WINDOW + 1 has the value 6 here and gets the
    // brush of index 5. Zero was turned away above, and larger values are real brush handles.
    if (value <= COLOR_INFOBK + 1) brush = GetSysColorBrush(static_cast<int>(value) - 1);
    RECT client{0, 0, g->client.right - g->client.left, g->client.bottom - g->client.top};
    FillRect(hdc, &client, brush);
    return 1;
}

LRESULT DefaultPaint(HWND hwnd) {
    PAINTSTRUCT ps{};
    // EndPaint runs only after a BeginPaint that gave a context, as a failed one leaves nothing to
    // remove.
    if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
    return 0;
}

// The control colour messages have consecutive numbers, with the message box's first and the
// static control's last, so a range test covers them.
bool IsControlColorMessage(UINT message) {
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// Edit and list boxes get the window colour, other controls the button face. The text background
// and the returned brush use the same colour, so text does not stand in a patch of another shade.
// The brush is the shared system one and must not be deleted by the caller.
LRESULT DefaultControlColor(UINT message, HDC hdc) {
    bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace nrv

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HDC hdc = OpenClientContext(hWnd);
    // GetDC accepts a null window but painting does not: the screen context just opened for it is
    // removed again.
    if (!hdc || !hWnd) {
        if (hdc) nrv::gdi::RemoveDeviceContext(hdc);
        return nullptr;
    }
    // Validating comes before the erase message, so an invalidation made while the window handles
    // that message stays pending instead of being wiped out.
    ValidateRect(hWnd, nullptr);
    auto dc = nrv::gdi::FindDeviceContext(hdc);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    // The rectangle to paint is the full surface, since no smaller update region is kept.
    lpPaint->rcPaint = dc->bounds;
    // The erase message goes out on each successful BeginPaint, whatever was asked for when the
    // window was invalidated; only an answer of 0 leaves fErase set.
    lpPaint->fErase =
        SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

// The window is ignored: the context to remove is the one BeginPaint stored in the structure, so
// the caller must pass that structure back with its hdc unchanged.
BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return FALSE;
    nrv::gdi::RemoveDeviceContext(lpPaint->hdc);
    nrv::NoteScreenChange();
    return TRUE;
}

HDC GetDC(HWND hWnd) {
    return OpenClientContext(hWnd);
}

int ReleaseDC(HWND, HDC hDC) {
    // A handle that is not registered, such as one already released, gives 0 and notes no screen
    // change.
    if (!nrv::gdi::RemoveDeviceContext(hDC)) return 0;
    nrv::NoteScreenChange();
    return 1;
}

// Only reports the state: the window stays marked for painting, and the erase argument has no
// effect.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
    auto g = nrv::Geometry(hWnd);
    if (!g) return FALSE;
    RECT client{0, 0, g->client.right - g->client.left, g->client.bottom - g->client.top};
    // The update region is the whole client area or nothing.
    bool dirty = g->needsPaint;
    if (lpRect) *lpRect = dirty ? client : RECT{0, 0, 0, 0};
    return dirty ? TRUE : FALSE;
}

// Children are reached only when RDW_INVALIDATE is given too. They are invalidated whole, because
// the rectangle is in the parent's coordinates. The flags go down with them, so with RDW_UPDATENOW
// each child is updated before its parent.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN, UINT flags) {
    if (flags & RDW_INVALIDATE) {
        if (!InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) ? TRUE : FALSE)) return FALSE;
        if (flags & RDW_ALLCHILDREN)
            for (HWND child : nrv::ChildWindows(hWnd)) RedrawWindow(child, nullptr, nullptr, flags);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hWnd);
    return TRUE;
}
