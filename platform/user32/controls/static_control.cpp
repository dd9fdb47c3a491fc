// The static control: text, icons, frames and rectangles.
#include <cstdlib>

#include "platform/include/resources.h"
#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/painting/icons.h"

namespace nrv {
namespace {

constexpr int kImageIndex = kControlExtra;  // the icon shown by an SS_ICON static

void PaintStatic(HWND hwnd) {
    ControlPaint paint(hwnd);
    HDC dc = paint.dc();
    DWORD style = WindowStyle(hwnd);
    RECT r = ClientRectOf(hwnd);
    DWORD type = style & SS_TYPEMASK;
    switch (type) {
        case SS_BLACKRECT:
            FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            return;
        case SS_GRAYRECT:
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            return;
        case SS_WHITERECT:
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            return;
        case SS_BLACKFRAME:
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            return;
        case SS_GRAYFRAME:
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            return;
        case SS_WHITEFRAME:
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            return;
        case SS_ETCHEDFRAME:
            DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
            return;
        default:
            break;
    }
    HBRUSH brush = ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, brush);
    if (type == SS_ICON) {
        if (auto icon = reinterpret_cast<HICON>(GetWindowLongPtr(hwnd, kImageIndex)))
            DrawIcon(dc, 0, 0, icon);
        return;
    }
    if (type == SS_OWNERDRAW || type == SS_BITMAP) return;
    UINT format = DT_EXPANDTABS;
    if (type == SS_CENTER)
        format |= DT_CENTER | DT_WORDBREAK;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT | DT_WORDBREAK;
    else if (type == SS_LEFT)
        format |= DT_WORDBREAK;
    else if (type != SS_LEFTNOWORDWRAP)  // that one breaks lines only at line feeds
        format |= DT_SINGLELINE;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    SetBkMode(dc, TRANSPARENT);
    if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::string text = WindowText(hwnd);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

// An icon static takes its icon's size, whatever size its template gave it.
void FitToIcon(HWND hwnd, HICON icon) {
    auto image = icon ? IconImage(icon) : nullptr;
    if (!image) return;
    SetWindowPos(hwnd, nullptr, 0, 0, image->Width(), image->Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// An icon static names its icon in its text: "#N" for resource N of the program, or of the
// system when the program has none of that number.
void LoadNamedIcon(HWND hwnd, const std::string& text) {
    if (text.size() < 2 || text[0] != '#') return;
    LPCSTR name = MAKEINTRESOURCE(std::atoi(text.c_str() + 1));
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE));
    HICON icon = instance ? LoadIcon(instance, name) : nullptr;
    if (!icon) icon = LoadIcon(nullptr, name);
    SetWindowLongPtr(hwnd, kImageIndex, reinterpret_cast<LONG_PTR>(icon));
    FitToIcon(hwnd, icon);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleFontMessage(hwnd, message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_CREATE:
            if ((WindowStyle(hwnd) & SS_TYPEMASK) == SS_ICON) LoadNamedIcon(hwnd, WindowText(hwnd));
            return 0;
        case WM_SETTEXT:
            DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case STM_SETICON:
        case STM_SETIMAGE: {
            LONG_PTR image = message == STM_SETICON ? static_cast<LONG_PTR>(wParam) : lParam;
            LONG_PTR old = SetWindowLongPtr(hwnd, kImageIndex, image);
            bool icon = message == STM_SETICON || wParam == IMAGE_ICON;
            if (icon && (WindowStyle(hwnd) & SS_TYPEMASK) == SS_ICON)
                FitToIcon(hwnd, reinterpret_cast<HICON>(image));
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case STM_GETICON:
        case STM_GETIMAGE:
            return GetWindowLongPtr(hwnd, kImageIndex);
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintStatic(hwnd);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

const bool kStaticClass =
    AddSystemClassProvider([] { RegisterControlClass("Static", StaticProc, 8); });

}  // namespace
}  // namespace nrv
