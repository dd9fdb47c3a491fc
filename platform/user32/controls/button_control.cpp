// The button control: push buttons (default or not), check boxes, radio buttons, group boxes
// and owner-drawn buttons, clicked by the mouse, the space bar or BM_CLICK.
#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/system_classes.h"

namespace nrv {
namespace {

constexpr int kCheckIndex = kControlExtra;       // BST_CHECKED / BST_INDETERMINATE
constexpr int kPushedIndex = kControlExtra + 8;  // pressed by the mouse or the space bar

DWORD TypeOf(HWND hwnd) {
    return WindowStyle(hwnd) & BS_TYPEMASK;
}

bool IsCheckType(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

void DrawLabel(HDC dc, HWND hwnd, RECT r, UINT format) {
    std::string text = WindowText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    if (WindowStyle(hwnd) & WS_DISABLED) {
        // The era's embossed look: a highlight a pixel down and right, the grey text over it.
        RECT shifted = r;
        OffsetRect(&shifted, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawText(dc, text.c_str(), -1, &shifted, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    DrawText(dc, text.c_str(), -1, &r, format);
}

void PaintPush(HWND hwnd, HDC dc, RECT r, bool pushed, bool focused) {
    bool isDefault = TypeOf(hwnd) == BS_DEFPUSHBUTTON;
    if (isDefault || focused) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT inner = r;
        InflateRect(&inner, -1, -1);
        FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNFACE));
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
    }
    RECT label = r;
    if (pushed) OffsetRect(&label, 1, 1);
    DrawLabel(dc, hwnd, label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (focused) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

void PaintCheck(HWND hwnd, HDC dc, RECT r, DWORD type, bool pushed) {
    FillRect(dc, &r, ControlColors(hwnd, dc, WM_CTLCOLORSTATIC));
    int top = (r.bottom - r.top - 13) / 2;
    RECT box{0, top, 13, top + 13};
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &box,
             GetSysColorBrush(pushed || (WindowStyle(hwnd) & WS_DISABLED) ? COLOR_BTNFACE
                                                                          : COLOR_WINDOW));
    LONG_PTR check = GetWindowLongPtr(hwnd, kCheckIndex);
    if (check) {
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        static const char* const kTick[] = {"......1", ".....11", "1...111", "11.111.",
                                            "11111..", ".111...", "..1...."};
        static const char* const kDot[] = {".....", ".111.", "11111", "11111",
                                           "11111", ".111.", "....."};
        const char* const* mark = radio ? kDot : kTick;
        int size = radio ? 5 : 7;
        COLORREF ink = check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT)
                                                  : GetSysColor(COLOR_WINDOWTEXT);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < size; ++x)
                if (mark[y][x] == '1')
                    SetPixel(dc, box.left + 1 + x + (radio ? 1 : 0), box.top + 1 + y, ink);
    }
    RECT label{17, r.top, r.right, r.bottom};
    DrawLabel(dc, hwnd, label, DT_SINGLELINE | DT_VCENTER);
}

void PaintGroup(HWND hwnd, HDC dc, RECT r) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::string text = WindowText(hwnd);
    if (text.empty()) return;
    RECT label{8, 0, r.right - 8, tm.tmHeight};
    DrawText(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_CALCRECT);
    InflateRect(&label, 2, 0);
    FillRect(dc, &label, ControlColors(hwnd, dc, WM_CTLCOLORSTATIC));
    InflateRect(&label, -2, 0);
    DrawLabel(dc, hwnd, label, DT_SINGLELINE);
}

void PaintOwnerDrawn(HWND hwnd, HDC dc, RECT r, bool pushed, bool focused) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) |
                    ((WindowStyle(hwnd) & WS_DISABLED) ? ODS_DISABLED : 0);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = r;
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void PaintButton(HWND hwnd) {
    ControlPaint paint(hwnd);
    RECT r = ClientRectOf(hwnd);
    bool pushed = GetWindowLongPtr(hwnd, kPushedIndex) != 0, focused = GetFocus() == hwnd;
    DWORD type = TypeOf(hwnd);
    if (type == BS_OWNERDRAW)
        PaintOwnerDrawn(hwnd, paint.dc(), r, pushed, focused);
    else if (type == BS_GROUPBOX)
        PaintGroup(hwnd, paint.dc(), r);
    else if (IsCheckType(type))
        PaintCheck(hwnd, paint.dc(), r, type, pushed);
    else
        PaintPush(hwnd, paint.dc(), r, pushed, focused);
}

void SetPushed(HWND hwnd, bool pushed) {
    if ((GetWindowLongPtr(hwnd, kPushedIndex) != 0) == pushed) return;
    SetWindowLongPtr(hwnd, kPushedIndex, pushed);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Click(HWND hwnd) {
    DWORD type = TypeOf(hwnd);
    LONG_PTR check = GetWindowLongPtr(hwnd, kCheckIndex);
    if (type == BS_AUTOCHECKBOX)
        SendMessage(hwnd, BM_SETCHECK, check ? BST_UNCHECKED : BST_CHECKED, 0);
    if (type == BS_AUTO3STATE) SendMessage(hwnd, BM_SETCHECK, (check + 1) % 3, 0);
    if (type == BS_AUTORADIOBUTTON) {
        if (HWND parent = GetParent(hwnd)) {
            for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
                 other = GetNextDlgGroupItem(parent, other, FALSE))
                if ((WindowStyle(other) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    NotifyParent(hwnd, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleFontMessage(hwnd, message, wParam, lParam, result)) return result;
    DWORD type = TypeOf(hwnd);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (type == BS_GROUPBOX) return 0;
            SetFocus(hwnd);
            SetPushed(hwnd, true);
            return 0;
        case WM_LBUTTONUP: {
            if (!GetWindowLongPtr(hwnd, kPushedIndex)) return 0;
            SetPushed(hwnd, false);
            RECT r = ClientRectOf(hwnd);
            if (PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) Click(hwnd);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX) SetPushed(hwnd, true);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && GetWindowLongPtr(hwnd, kPushedIndex)) {
                SetPushed(hwnd, false);
                Click(hwnd);
            }
            return 0;
        case BM_CLICK:
            SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        case BM_GETCHECK:
            return GetWindowLongPtr(hwnd, kCheckIndex);
        case BM_SETCHECK:
            if (IsCheckType(type) &&
                GetWindowLongPtr(hwnd, kCheckIndex) != static_cast<LONG_PTR>(wParam)) {
                SetWindowLongPtr(hwnd, kCheckIndex, static_cast<LONG_PTR>(wParam));
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case BM_GETSTATE:
            return GetWindowLongPtr(hwnd, kCheckIndex) |
                   (GetWindowLongPtr(hwnd, kPushedIndex) ? BST_PUSHED : 0) |
                   (GetFocus() == hwnd ? BST_FOCUS : 0);
        case BM_SETSTATE:
            SetPushed(hwnd, wParam != 0);
            return 0;
        case BM_SETSTYLE:
            SetWindowLongPtr(
                hwnd, GWL_STYLE,
                static_cast<LONG_PTR>((WindowStyle(hwnd) & ~0xFFFFu) | (wParam & 0xFFFFu)));
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return DLGC_BUTTON;
        case WM_SETTEXT:
            DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            if (message == WM_KILLFOCUS) SetPushed(hwnd, false);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintButton(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

const bool kButtonClass =
    AddSystemClassProvider([] { RegisterControlClass("Button", ButtonProc, 16, CS_DBLCLKS); });

}  // namespace
}  // namespace nrv
