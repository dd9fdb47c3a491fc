/*
 * Gives control window procedures their common groundwork: font, colours, notifications and
 * painting. HandleFontMessage stores the font in the window's extra values, ControlFont reads it
 * back, and ControlPaint selects it for drawing. That slot exists only if the class reserved it,
 * as RegisterControlClass does.
 */
#include "platform/user32/controls/control_support.h"

#include <vector>

#include "platform/user32/painting/paint_defaults.h"

namespace nrv {

HFONT ControlFont(HWND control) {
    return reinterpret_cast<HFONT>(GetWindowLongPtr(control, kControlFontIndex));
}

bool HandleFontMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_SETFONT) {
        SetWindowLongPtr(control, kControlFontIndex, static_cast<LONG_PTR>(wParam));
        // The low word of lParam is the sender's request to redraw at once.
        if (LOWORD(lParam)) InvalidateRect(control, nullptr, TRUE);
        result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        result = reinterpret_cast<LRESULT>(ControlFont(control));
        return true;
    }
    return false;
}

HBRUSH ControlColors(HWND control, HDC dc, UINT ctlColorMessage) {
    HWND parent = GetParent(control);
    LRESULT brush = parent ? SendMessage(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(control))
                           : 0;
    // Without a parent, or when the parent answers 0, the default for this message supplies the
    // brush.
    if (!brush) brush = DefaultControlColor(ctlColorMessage, dc);
    return reinterpret_cast<HBRUSH>(brush);
}

void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    // SendMessage returns after the parent has handled the code, so by then the parent may have
    // changed or even destroyed the control.
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                reinterpret_cast<LPARAM>(control));
}

std::string WindowText(HWND hwnd) {
    int length = GetWindowTextLength(hwnd);
    // One byte more than the length holds the terminator, so empty text still has a valid buffer.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    GetWindowText(hwnd, buffer.data(), length + 1);
    return std::string(buffer.data());
}

DWORD WindowStyle(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

RECT ClientRectOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

ControlPaint::ControlPaint(HWND control) : control_(control) {
    BeginPaint(control, &ps_);
    if (HFONT font = ControlFont(control)) SelectObject(ps_.hdc, font);
}

ControlPaint::~ControlPaint() {
    EndPaint(control_, &ps_);
}

void RegisterControlClass(const char* name, WNDPROC proc, int ownExtra, UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = kControlExtra + ownExtra;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

}  // namespace nrv
