// The combo box as a drop-down list (CBS_DROPDOWNLIST): a sunken field with the chosen line and a
// button with the arrow; a click opens the lines in a list below it (a pop-up list box the combo
// owns), a click on a line chooses it and closes the list, a click on the field closes it too;
// the up and down arrows choose the line before or after without opening it.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

constexpr int kButtonWidth = 16;
constexpr int kListId = 1000;  // the dropped list's id, as the era's combo boxes number it

// `selected` is CB_ERR or a valid index into `lines`: Choose checks the range, CB_ADDSTRING only
// appends, and CB_RESETCONTENT resets both together. Paint relies on this when it indexes without
// a bounds check.
struct ComboState : ClassState {
    std::vector<std::string> lines;
    int selected = CB_ERR;
    HWND dropped = nullptr;  // the open list
};

template <class F>
auto With(HWND hwnd, F f) {
    return WithClassState<ComboState>(hwnd, f);
}

// Chooses line INDEX (none for CB_ERR or a line that is not there); the parent hears of a
// change the user made.
LRESULT Choose(HWND hwnd, int index, bool byUser) {
    bool changed = false;
    LRESULT chosen = With(hwnd, [&](ComboState& s) -> LRESULT {
        // With three lines, 2 stays 2, while 3 or -1 becomes CB_ERR and so clears the choice.
        int wanted = index >= 0 && index < static_cast<int>(s.lines.size()) ? index : CB_ERR;
        changed = wanted != s.selected;
        s.selected = wanted;
        return wanted;
    });
    InvalidateRect(hwnd, nullptr, TRUE);
    // Sent once the new index is stored, so a parent that asks CB_GETCURSEL in its handler reads
    // the new line. Choosing the same line again sends nothing, and CB_SETCURSEL stays silent by
    // passing false for byUser.
    if (changed && byUser) NotifyParent(hwnd, CBN_SELCHANGE);
    return chosen;
}

// The handle is taken out of the state before anything is destroyed or sent. A second call, such
// as one made while the parent handles CBN_CLOSEUP, finds null and returns, so one list is closed
// and reported once.
void CloseList(HWND hwnd) {
    HWND list = With(hwnd, [](ComboState& s) { return std::exchange(s.dropped, nullptr); });
    if (!list) return;
    DestroyWindow(list);
    NotifyParent(hwnd, CBN_CLOSEUP);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void OpenList(HWND hwnd) {
    // A second CB_SHOWDROPDOWN leaves the open list as it is.
    if (With(hwnd, [](ComboState& s) { return s.dropped != nullptr; })) return;
    // Goes out before the lines are copied, so a parent can fill the combo in its CBN_DROPDOWN
    // handler and have those lines shown.
    NotifyParent(hwnd, CBN_DROPDOWN);
    auto [lines, selected] = With(hwnd, [](ComboState& s) {
        return std::pair{s.lines, s.selected};
    });
    RECT field{};
    // A pop-up is placed in screen coordinates, hence the window rectangle and not the client one;
    // the field's bottom edge becomes the list's top.
    GetWindowRect(hwnd, &field);
    HDC dc = GetDC(hwnd);
    // The row height depends on the font the list will use, so the control's own font is measured.
    if (HFONT font = ControlFont(hwnd)) SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    // An empty combo still opens one row high, and more than eight lines scroll: 12 lines of 16
    // pixels give 8 * 16 + 2 = 130 pixels, the 2 being the border above and below.
    int rows = std::clamp(static_cast<int>(lines.size()), 1, 8);
    HWND list = CreateWindowEx(
        0, "ListBox", "",
        WS_POPUP | WS_BORDER | WS_VISIBLE | LBS_NOTIFY | (lines.size() > 8 ? WS_VSCROLL : 0),
        field.left, field.bottom, field.right - field.left, rows * tm.tmHeight + 2, hwnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    if (!list) return;
    SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(hwnd)), FALSE);
    for (const std::string& line : lines)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // CB_ERR is -1, which LB_SETCURSEL takes as no selection.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // Until this point the combo counts as closed; from here CloseList is responsible for
    // destroying the window.
    With(hwnd, [&](ComboState& s) { return s.dropped = list; });
    SetFocus(list);
}

void Paint(HWND hwnd) {
    ControlPaint paint(hwnd);
    HDC dc = paint.dc();
    RECT r = ClientRectOf(hwnd);
    // BF_ADJUST shrinks `r` to the inside of the edge, and the field and button are both laid out
    // from that smaller rectangle.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT text{r.left, r.top, r.right - kButtonWidth, r.bottom};
    FillRect(dc, &text, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    auto [line, focused] = With(hwnd, [&](ComboState& s) {
        std::string shown = s.selected >= 0 ? s.lines[static_cast<std::size_t>(s.selected)] : "";
        return std::pair{shown, GetFocus() == hwnd};
    });
    RECT mark{text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
    SetBkMode(dc, TRANSPARENT);
    if (focused && !line.empty()) FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(!enabled  ? COLOR_GRAYTEXT
                                 : focused ? COLOR_HIGHLIGHTTEXT
                                           : COLOR_WINDOWTEXT));
    RECT inside{mark.left + 2, mark.top, mark.right, mark.bottom};
    DrawText(dc, line.c_str(), -1, &inside, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (focused) DrawFocusRect(dc, &mark);
    RECT button{r.right - kButtonWidth, r.top, r.right, r.bottom};
    DrawEdge(dc, &button, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    // The arrow: a triangle four rows deep pointing down.
    LONG cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Each row is a pixel shorter at both ends than the one above. With cx = 50 and cy = 10 the
    // first row covers x 47 to 53 at y 9, and the last is the single pixel x 50 at y 12.
    for (int i = 0; i < 4; ++i) {
        RECT row{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i};
        FillRect(dc, &row, ink);
    }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleFontMessage(hwnd, message, wParam, lParam, result)) return result;
    // Going through INT_PTR keeps a -1 passed in wParam negative, which the range checks depend
    // on.
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
        case CB_ADDSTRING: {
            // A null pointer adds an empty line.
            std::string line = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            LRESULT at = With(hwnd, [&](ComboState& s) {
                s.lines.push_back(line);
                return static_cast<LRESULT>(s.lines.size() - 1);
            });
            InvalidateRect(hwnd, nullptr, TRUE);
            return at;
        }
        case CB_GETCOUNT:
            return With(hwnd, [](ComboState& s) { return static_cast<LRESULT>(s.lines.size()); });
        case CB_GETCURSEL:
            return With(hwnd, [](ComboState& s) { return static_cast<LRESULT>(s.selected); });
        case CB_SETCURSEL:
            return Choose(hwnd, index, false);
        case CB_GETLBTEXT:
        case CB_GETLBTEXTLEN:
            return With(hwnd, [&](ComboState& s) -> LRESULT {
                if (index < 0 || index >= static_cast<int>(s.lines.size())) return CB_ERR;
                const std::string& line = s.lines[static_cast<std::size_t>(index)];
                // The copy includes the terminator but the returned length does not: for "abc"
                // four bytes are written and 3 is returned. The caller's buffer must have room for
                // the length plus one.
                if (message == CB_GETLBTEXT && lParam)
                    std::copy(line.c_str(), line.c_str() + line.size() + 1,
                              reinterpret_cast<char*>(lParam));
                return static_cast<LRESULT>(line.size());
            });
        case CB_RESETCONTENT:
            With(hwnd, [](ComboState& s) {
                s.lines.clear();
                return s.selected = CB_ERR;
            });
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case CB_SHOWDROPDOWN:
            if (wParam)
                OpenList(hwnd);
            else
                CloseList(hwnd);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return With(hwnd, [](ComboState& s) { return s.dropped ? TRUE : FALSE; });
        case WM_COMMAND:
            // The open list: a line chosen with the mouse closes it.
            if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_SELCHANGE) {
                // The index must be read before CloseList destroys the list that holds it.
                // CBN_CLOSEUP therefore reaches the parent before CBN_SELCHANGE, while
                // CB_GETCURSEL still gives the old line.
                auto line = static_cast<int>(
                    SendMessage(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0));
                CloseList(hwnd);
                SetFocus(hwnd);
                Choose(hwnd, line, true);
            }
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            if (With(hwnd, [](ComboState& s) { return s.dropped != nullptr; }))
                CloseList(hwnd);
            else
                OpenList(hwnd);
            return 0;
        case WM_KEYDOWN: {
            auto [current, count] = With(hwnd, [](ComboState& s) {
                return std::pair{s.selected, static_cast<int>(s.lines.size())};
            });
            if (wParam == VK_DOWN && current + 1 < count) Choose(hwnd, current + 1, true);
            if (wParam == VK_UP && current > 0) Choose(hwnd, current - 1, true);
            return 0;
        }
        case WM_GETDLGCODE:
            // Claims the arrow keys from the dialog manager, which would otherwise use them to
            // move the focus within the group.
            return DLGC_WANTARROWS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            // Paint draws the highlight, focus rectangle and colours from the focus and enabled
            // state, so a change in either needs a repaint.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_DESTROY:
            CloseList(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Paint covers the whole client area itself, so erasing first would only add flicker.
            return 1;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The constant exists for its initialiser, which hands over the registration at start-up. No extra
// values are asked for, since the combo's own data lives in ComboState.
const bool kComboClass =
    AddSystemClassProvider([] { RegisterControlClass("ComboBox", ComboProc, 0); });

}  // namespace
}  // namespace nrv
