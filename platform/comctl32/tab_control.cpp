// The tab control: one row of tabs over a raised panel, the selected tab standing out of the row
// and open to the panel; a click or the arrow keys change the selection, which the parent may
// refuse (TCN_SELCHANGING) and is told of (TCN_SELCHANGE).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/include/commctrl.h"
#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

constexpr int kTextPadding = 6;  // each side of a tab's caption
constexpr int kRowLeft = 2;      // the first tab's left edge; the selected one grows over it
constexpr int kRowTop = 2;       // the unselected tabs' top; the selected one reaches 0
constexpr int kPanelInset = 4;   // the panel's edge and margin around the display area

struct Tab {
    std::string text;
    LPARAM param = 0;
};

struct TabState : ClassState {
    std::vector<Tab> tabs;
    int selected = -1;
};

template <class F>
auto With(HWND hwnd, F f) {
    return WithClassState<TabState>(hwnd, f);
}

TabState Snapshot(HWND hwnd) {
    return With(hwnd, [](TabState& s) { return s; });
}

int RowHeight(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    if (HFONT font = ControlFont(hwnd)) SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    return tm.tmHeight + 5;
}

// Where each tab lies when not selected, left to right.
std::vector<RECT> TabRects(HWND hwnd, const TabState& s) {
    HDC dc = GetDC(hwnd);
    if (HFONT font = ControlFont(hwnd)) SelectObject(dc, font);
    std::vector<RECT> rects;
    int x = kRowLeft, height = RowHeight(hwnd);
    for (const Tab& tab : s.tabs) {
        SIZE size{};
        GetTextExtentPoint32(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &size);
        int width = size.cx + 2 * kTextPadding;
        rects.push_back(RECT{x, kRowTop, x + width, kRowTop + height});
        x += width;
    }
    ReleaseDC(hwnd, dc);
    return rects;
}

int PanelTop(HWND hwnd) {
    return kRowTop + RowHeight(hwnd);
}

int TabAt(HWND hwnd, POINT pt) {
    TabState s = Snapshot(hwnd);
    std::vector<RECT> rects = TabRects(hwnd, s);
    // The selected tab is drawn larger, over its neighbours.
    if (s.selected >= 0) {
        RECT r = rects[static_cast<std::size_t>(s.selected)];
        InflateRect(&r, 2, 0);
        r.top = 0;
        if (PtInRect(&r, pt)) return s.selected;
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], pt)) return static_cast<int>(i);
    return -1;
}

LRESULT Notify(HWND hwnd, UINT code) {
    NMHDR nm{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    HWND parent = GetParent(hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

// The user's change of tab: the parent may refuse it before, and is told after.
void SelectByUser(HWND hwnd, int index) {
    int current = With(hwnd, [](TabState& s) { return s.selected; });
    int count = With(hwnd, [](TabState& s) { return static_cast<int>(s.tabs.size()); });
    if (index < 0 || index >= count || index == current) return;
    if (Notify(hwnd, TCN_SELCHANGING)) return;
    With(hwnd, [&](TabState& s) { return s.selected = index; });
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, TCN_SELCHANGE);
}

void Line(HDC dc, COLORREF color, int x1, int y1, int x2, int y2) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// A tab's raised outline: light left and top with a cut corner, dark right side.
void DrawTabOutline(HDC dc, RECT r) {
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
             dark = GetSysColor(COLOR_3DDKSHADOW);
    Line(dc, light, r.left, r.bottom, r.left, r.top + 2);
    SetPixel(dc, r.left + 1, r.top + 1, light);
    Line(dc, light, r.left + 2, r.top, r.right - 2, r.top);
    SetPixel(dc, r.right - 2, r.top + 1, dark);
    Line(dc, dark, r.right - 1, r.top + 2, r.right - 1, r.bottom);
    Line(dc, shadow, r.right - 2, r.top + 2, r.right - 2, r.bottom);
}

void PaintTabs(HWND hwnd) {
    ControlPaint paint(hwnd);
    HDC dc = paint.dc();
    RECT client = ClientRectOf(hwnd);
    HBRUSH face = ControlColors(hwnd, dc, WM_CTLCOLORDLG);
    FillRect(dc, &client, face ? face : GetSysColorBrush(COLOR_BTNFACE));
    TabState s = Snapshot(hwnd);
    std::vector<RECT> rects = TabRects(hwnd, s);
    int panelTop = PanelTop(hwnd);

    // The panel: raised, light top and left, dark bottom and right.
    RECT panel{client.left, panelTop, client.right, client.bottom};
    DrawEdge(dc, &panel, EDGE_RAISED, BF_RECT);

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        RECT r = rects[i];
        bool selected = static_cast<int>(i) == s.selected;
        if (selected) {
            InflateRect(&r, 2, 0);
            r.top = 0;
            // Open to the panel: the panel's top line goes under the tab.
            RECT gap{r.left + 1, panelTop, r.right - 2, panelTop + 2};
            FillRect(dc, &gap, face ? face : GetSysColorBrush(COLOR_BTNFACE));
        }
        RECT outline{r.left, r.top, r.right, selected ? panelTop + 1 : panelTop};
        DrawTabOutline(dc, outline);
        RECT text{r.left, r.top + (selected ? 1 : 0), r.right, panelTop};
        const std::string& caption = s.tabs[i].text;
        DrawText(dc, caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (selected && GetFocus() == hwnd) {
            RECT focus = text;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
    }
}

LRESULT InsertItem(HWND hwnd, int at, const TCITEM* item) {
    if (!item) return -1;
    Tab tab;
    if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
    if (item->mask & TCIF_PARAM) tab.param = item->lParam;
    LRESULT index = With(hwnd, [&](TabState& s) {
        int count = static_cast<int>(s.tabs.size());
        int i = at < 0 || at > count ? count : at;
        s.tabs.insert(s.tabs.begin() + i, tab);
        // The first tab is selected; a tab inserted before the selection keeps it on its tab.
        if (s.selected < 0)
            s.selected = 0;
        else if (i <= s.selected)
            ++s.selected;
        return static_cast<LRESULT>(i);
    });
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

LRESULT GetItem(HWND hwnd, int index, TCITEM* item) {
    if (!item) return FALSE;
    return With(hwnd, [&](TabState& s) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(s.tabs.size())) return FALSE;
        const Tab& tab = s.tabs[static_cast<std::size_t>(index)];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            std::size_t n =
                std::min(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
            std::copy(tab.text.begin(), tab.text.begin() + static_cast<std::ptrdiff_t>(n),
                      item->pszText);
            item->pszText[n] = '\0';
        }
        if (item->mask & TCIF_PARAM) item->lParam = tab.param;
        return TRUE;
    });
}

LRESULT SetItem(HWND hwnd, int index, const TCITEM* item) {
    if (!item) return FALSE;
    LRESULT done = With(hwnd, [&](TabState& s) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(s.tabs.size())) return FALSE;
        Tab& tab = s.tabs[static_cast<std::size_t>(index)];
        if (item->mask & TCIF_TEXT) tab.text = item->pszText ? item->pszText : "";
        if (item->mask & TCIF_PARAM) tab.param = item->lParam;
        return TRUE;
    });
    InvalidateRect(hwnd, nullptr, TRUE);
    return done;
}

LRESULT DeleteItem(HWND hwnd, int index) {
    LRESULT done = With(hwnd, [&](TabState& s) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(s.tabs.size())) return FALSE;
        s.tabs.erase(s.tabs.begin() + index);
        if (s.selected == index)
            s.selected = -1;
        else if (s.selected > index)
            --s.selected;
        return TRUE;
    });
    InvalidateRect(hwnd, nullptr, TRUE);
    return done;
}

// Between a window rectangle and its display area (inside the panel), in either direction.
void AdjustRect(HWND hwnd, BOOL larger, RECT* r) {
    if (!r) return;
    int top = PanelTop(hwnd) + kPanelInset;
    if (larger) {
        *r = RECT{r->left - kPanelInset, r->top - top, r->right + kPanelInset,
                  r->bottom + kPanelInset};
    } else {
        *r = RECT{r->left + kPanelInset, r->top + top, r->right - kPanelInset,
                  r->bottom - kPanelInset};
    }
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleFontMessage(hwnd, message, wParam, lParam, result)) return result;
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
        case TCM_INSERTITEM:
            return InsertItem(hwnd, index, reinterpret_cast<const TCITEM*>(lParam));
        case TCM_GETITEM:
            return GetItem(hwnd, index, reinterpret_cast<TCITEM*>(lParam));
        case TCM_SETITEM:
            return SetItem(hwnd, index, reinterpret_cast<const TCITEM*>(lParam));
        case TCM_DELETEITEM:
            return DeleteItem(hwnd, index);
        case TCM_DELETEALLITEMS:
            With(hwnd, [](TabState& s) {
                s.tabs.clear();
                return s.selected = -1;
            });
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_GETITEMCOUNT:
            return With(hwnd, [](TabState& s) { return static_cast<LRESULT>(s.tabs.size()); });
        case TCM_GETCURSEL:
            return With(hwnd, [](TabState& s) { return static_cast<LRESULT>(s.selected); });
        case TCM_SETCURSEL: {
            LRESULT previous = With(hwnd, [&](TabState& s) -> LRESULT {
                if (index < 0 || index >= static_cast<int>(s.tabs.size())) return -1;
                int old = s.selected;
                s.selected = index;
                return old;
            });
            InvalidateRect(hwnd, nullptr, TRUE);
            return previous;
        }
        case TCM_GETITEMRECT: {
            TabState s = Snapshot(hwnd);
            if (index < 0 || index >= static_cast<int>(s.tabs.size()) || !lParam) return FALSE;
            *reinterpret_cast<RECT*>(lParam) = TabRects(hwnd, s)[static_cast<std::size_t>(index)];
            return TRUE;
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            if (!info) return -1;
            int at = TabAt(hwnd, info->pt);
            info->flags = at < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
            return at;
        }
        case TCM_ADJUSTRECT:
            AdjustRect(hwnd, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
            return 0;
        case WM_LBUTTONDOWN: {
            int at = TabAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (at < 0) return 0;
            SetFocus(hwnd);
            SelectByUser(hwnd, at);
            return 0;
        }
        case WM_KEYDOWN: {
            int current = With(hwnd, [](TabState& s) { return s.selected; });
            if (wParam == VK_LEFT) SelectByUser(hwnd, current - 1);
            if (wParam == VK_RIGHT) SelectByUser(hwnd, current + 1);
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintTabs(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

const bool kTabClass =
    AddSystemClassProvider([] { RegisterControlClass(WC_TABCONTROL, TabProc, 0, CS_DBLCLKS); });

}  // namespace
}  // namespace nrv
