// The edit control: single and multi-line text, read-only or not, typed into with characters and
// the editing keys, with a selection, a line count and vertical scrolling of multi-line text.
#include <algorithm>

#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/system_classes.h"

namespace nrv {
namespace {

constexpr int kCaretIndex = kControlExtra;         // the caret, an index into the text
constexpr int kAnchorIndex = kControlExtra + 8;    // the other end of the selection
constexpr int kTopLineIndex = kControlExtra + 16;  // the first line shown (multi-line)
constexpr int kLimitIndex =
    kControlExtra + 24;  // the most characters the user may type; 0: no limit
constexpr int kModifiedIndex = kControlExtra + 32;
constexpr int kMargin = 1;
constexpr LONG_PTR kDefaultLimit = 30000;

struct Selection {
    std::size_t start, end;
};

Selection SelectionOf(HWND hwnd, std::size_t length) {
    auto caret = static_cast<std::size_t>(std::clamp<LONG_PTR>(GetWindowLongPtr(hwnd, kCaretIndex),
                                                               0, static_cast<LONG_PTR>(length)));
    auto anchor = static_cast<std::size_t>(std::clamp<LONG_PTR>(
        GetWindowLongPtr(hwnd, kAnchorIndex), 0, static_cast<LONG_PTR>(length)));
    return Selection{std::min(caret, anchor), std::max(caret, anchor)};
}

void Select(HWND hwnd, LONG_PTR anchor, LONG_PTR caret) {
    SetWindowLongPtr(hwnd, kAnchorIndex, anchor);
    SetWindowLongPtr(hwnd, kCaretIndex, caret);
    InvalidateRect(hwnd, nullptr, TRUE);
}

bool Multiline(HWND hwnd) {
    return (WindowStyle(hwnd) & ES_MULTILINE) != 0;
}

UINT TextFormat(HWND hwnd) {
    return Multiline(hwnd) ? DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX
                           : DT_SINGLELINE | DT_NOPREFIX;
}

int LineHeight(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    if (HFONT font = ControlFont(hwnd)) SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    return std::max<int>(tm.tmHeight, 1);
}

int LineCount(HWND hwnd) {
    if (!Multiline(hwnd)) return 1;
    std::string text = WindowText(hwnd);
    if (text.empty()) return 1;
    HDC dc = GetDC(hwnd);
    if (HFONT font = ControlFont(hwnd)) SelectObject(dc, font);
    RECT r = ClientRectOf(hwnd);
    r.right -= 2 * kMargin;
    int height = DrawText(dc, text.c_str(), -1, &r, TextFormat(hwnd) | DT_CALCRECT);
    ReleaseDC(hwnd, dc);
    return std::max(1, height / LineHeight(hwnd));
}

// Replaces the selection with TEXT, as the user's typing does (respecting the limit).
void ReplaceSelection(HWND hwnd, const std::string& text, bool byUser) {
    std::string all = WindowText(hwnd);
    Selection sel = SelectionOf(hwnd, all.size());
    std::string insert = text;
    LONG_PTR limit = GetWindowLongPtr(hwnd, kLimitIndex);
    if (byUser && limit > 0) {
        auto room = static_cast<std::size_t>(std::max<LONG_PTR>(
            0, limit - static_cast<LONG_PTR>(all.size() - (sel.end - sel.start))));
        if (insert.size() > room) {
            insert.resize(room);
            NotifyParent(hwnd, EN_MAXTEXT);
        }
    }
    all.replace(sel.start, sel.end - sel.start, insert);
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(all.c_str()));
    auto caret = static_cast<LONG_PTR>(sel.start + insert.size());
    Select(hwnd, caret, caret);
    SetWindowLongPtr(hwnd, kModifiedIndex, TRUE);
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

void TypeCharacter(HWND hwnd, char c) {
    DWORD style = WindowStyle(hwnd);
    if (style & ES_READONLY) return;
    if (c == '\b') {
        std::string all = WindowText(hwnd);
        Selection sel = SelectionOf(hwnd, all.size());
        if (sel.start == sel.end && sel.start > 0) {
            std::size_t back = sel.start >= 2 && all.compare(sel.start - 2, 2, "\r\n") == 0 ? 2 : 1;
            Select(hwnd, static_cast<LONG_PTR>(sel.start - back), static_cast<LONG_PTR>(sel.start));
        }
        ReplaceSelection(hwnd, "", true);
        return;
    }
    if (c == '\r') {
        if (Multiline(hwnd)) ReplaceSelection(hwnd, "\r\n", true);
        return;
    }
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return;
    if ((style & ES_NUMBER) && (c < '0' || c > '9')) return;
    if (style & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (style & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ReplaceSelection(hwnd, std::string(1, c), true);
}

void MoveCaret(HWND hwnd, WPARAM key) {
    std::string all = WindowText(hwnd);
    auto caret = static_cast<std::size_t>(SelectionOf(hwnd, all.size()).start);
    switch (key) {
        case VK_LEFT:
            caret = caret > 0 ? caret - 1 : 0;
            break;
        case VK_RIGHT:
            caret = std::min(all.size(), caret + 1);
            break;
        case VK_HOME:
            caret = Multiline(hwnd) ? all.rfind('\n', caret ? caret - 1 : 0) + 1 : 0;
            break;
        case VK_END:
            caret = Multiline(hwnd) ? std::min(all.find('\r', caret), all.size()) : all.size();
            break;
        case VK_DELETE:
            if (!(WindowStyle(hwnd) & ES_READONLY) && caret < all.size()) {
                Select(hwnd, static_cast<LONG_PTR>(caret), static_cast<LONG_PTR>(caret + 1));
                ReplaceSelection(hwnd, "", true);
            }
            return;
        default:
            return;
    }
    Select(hwnd, static_cast<LONG_PTR>(caret), static_cast<LONG_PTR>(caret));
}

void PaintEdit(HWND hwnd) {
    ControlPaint paint(hwnd);
    HDC dc = paint.dc();
    DWORD style = WindowStyle(hwnd);
    // Read-only and disabled edits take the colours of static text, as the era's did.
    bool staticLook = (style & (ES_READONLY | WS_DISABLED)) != 0;
    RECT r = ClientRectOf(hwnd);
    FillRect(dc, &r, ControlColors(hwnd, dc, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
    if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    std::string text = WindowText(hwnd);
    if (style & ES_PASSWORD) text.assign(text.size(), '*');
    RECT area{r.left + kMargin, r.top, r.right - kMargin, r.bottom};
    if (Multiline(hwnd)) {
        int top = static_cast<int>(GetWindowLongPtr(hwnd, kTopLineIndex)) * LineHeight(hwnd);
        RECT shifted{area.left, area.top - top, area.right, area.bottom};
        IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &shifted, TextFormat(hwnd));
        return;
    }
    UINT align = (style & ES_CENTER) ? DT_CENTER : (style & ES_RIGHT) ? DT_RIGHT : DT_LEFT;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &area, TextFormat(hwnd) | align);
    if (GetFocus() != hwnd) return;
    Selection sel = SelectionOf(hwnd, text.size());
    SIZE before{}, through{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(sel.start), &before);
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(sel.end), &through);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    if (sel.end > sel.start) {
        RECT marked{area.left + before.cx, area.top, area.left + through.cx,
                    area.top + tm.tmHeight};
        InvertRect(dc, &marked);
    } else {
        RECT caret{area.left + before.cx, area.top, area.left + before.cx + 1,
                   area.top + tm.tmHeight};
        InvertRect(dc, &caret);
    }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleFontMessage(hwnd, message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_CREATE:
            SetWindowLongPtr(hwnd, kLimitIndex, kDefaultLimit);
            return 0;
        case WM_CHAR:
            TypeCharacter(hwnd, static_cast<char>(wParam));
            return 0;
        case WM_KEYDOWN:
            MoveCaret(hwnd, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            return 0;
        case WM_SETTEXT: {
            DefWindowProc(hwnd, message, wParam, lParam);
            Select(hwnd, 0, 0);
            SetWindowLongPtr(hwnd, kTopLineIndex, 0);
            SetWindowLongPtr(hwnd, kModifiedIndex, FALSE);
            // A multi-line edit does not report a text its owner set as a whole.
            if (!(WindowStyle(hwnd) & ES_MULTILINE)) NotifyParent(hwnd, EN_CHANGE);
            return TRUE;
        }
        case EM_GETSEL: {
            Selection sel = SelectionOf(hwnd, WindowText(hwnd).size());
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(sel.start);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(sel.end);
            return MAKELONG(sel.start, sel.end);
        }
        case EM_SETSEL: {
            auto length = static_cast<LONG_PTR>(WindowText(hwnd).size());
            auto clamp = [&](LONG_PTR v) { return v < 0 ? length : std::min(v, length); };
            if (static_cast<LONG_PTR>(wParam) == -1) return 0;
            Select(hwnd, clamp(static_cast<LONG_PTR>(wParam)), clamp(lParam));
            return 0;
        }
        case EM_REPLACESEL:
            ReplaceSelection(hwnd, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
            return 0;
        case EM_LIMITTEXT:
            SetWindowLongPtr(hwnd, kLimitIndex,
                             wParam ? static_cast<LONG_PTR>(wParam) : 0x7FFFFFFE);
            return 0;
        case EM_SETREADONLY: {
            DWORD style = WindowStyle(hwnd);
            SetWindowLongPtr(
                hwnd, GWL_STYLE,
                wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY)));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case EM_GETMODIFY:
            return GetWindowLongPtr(hwnd, kModifiedIndex);
        case EM_SETMODIFY:
            SetWindowLongPtr(hwnd, kModifiedIndex, wParam != 0);
            return 0;
        case EM_GETLINECOUNT:
            return LineCount(hwnd);
        case EM_GETFIRSTVISIBLELINE:
            return GetWindowLongPtr(hwnd, kTopLineIndex);
        case EM_LINESCROLL: {
            if (!Multiline(hwnd)) return FALSE;
            LONG_PTR top = std::clamp<LONG_PTR>(GetWindowLongPtr(hwnd, kTopLineIndex) + lParam, 0,
                                                LineCount(hwnd) - 1);
            SetWindowLongPtr(hwnd, kTopLineIndex, top);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (Multiline(hwnd) && (WindowStyle(hwnd) & ES_WANTRETURN) && msg &&
                msg->wParam == VK_RETURN)
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintEdit(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

const bool kEditClass = AddSystemClassProvider([] { RegisterControlClass("Edit", EditProc, 40); });

}  // namespace
}  // namespace nrv
