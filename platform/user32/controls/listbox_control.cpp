// The list box: items with texts or item data, one selection, owner-drawn items of fixed or
// variable height, scrolling by its top item and sideways across its horizontal extent with its
// scroll bars, the wheel and the keys (which keep the selection in view), the mouse; the parent
// is told of each item with data that goes (WM_DELETEITEM).
#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/base/case_fold.h"
#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/windows/scroll_bars.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// The text stays empty in an owner-drawn list without LBS_HASSTRINGS, where the program's value
// goes into `data` instead. The height is 0 until Insert has measured the item.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
    int height = 0;
};

// `selected` is LB_ERR or a valid index, which insertion and deletion keep on the same item. `top`
// and `left` may be out of range for a moment; UpdateScrollBars brings them back, so it has to
// follow a change of items, heights, extent or window size.
struct ListState : ClassState {
    std::vector<Item> items;
    int selected = LB_ERR;
    int top = 0;
    int itemHeight = 0;  // of text items and fixed owner-drawn ones
    int extent = 0;      // LB_SETHORIZONTALEXTENT: how wide the items are, in pixels
    int left = 0;        // how far the items are scrolled to the left
    DWORD bars = 0;      // the scroll bars the list was made with
};

// Runs F on the list's state and returns its result. Messages to the parent are sent after this
// returns, not from inside F, because the parent may answer by sending messages to the list.
template <class F>
auto With(HWND hwnd, F f) {
    return WithClassState<ListState>(hwnd, f);
}

// Runs `f` on the list and item INDEX in one hold of the list's lock, so the index checked is the
// index used; LB_ERR when there is no such item.
template <class F>
LRESULT WithItem(HWND hwnd, int index, F f) {
    return With(hwnd, [&](ListState& s) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(s.items.size())) return LB_ERR;
        return f(s, s.items[static_cast<std::size_t>(index)]);
    });
}

bool OwnerDrawn(HWND hwnd) {
    return (WindowStyle(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// Also decides how Insert reads its lParam: as a string pointer when true, as item data when
// false.
bool KeepsStrings(HWND hwnd) {
    return !OwnerDrawn(hwnd) || (WindowStyle(hwnd) & LBS_HASSTRINGS);
}

// A fresh context has the system font selected, so the control's own font goes in first, when it
// has one; otherwise the metrics would be those of the wrong font.
TEXTMETRIC FontMetrics(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    if (HFONT font = ControlFont(hwnd)) SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    return tm;
}

int TextHeight(HWND hwnd) {
    return FontMetrics(hwnd).tmHeight;
}

// At least 1, so that a sideways scroll step in WM_HSCROLL is not zero.
int AverageCharWidth(HWND hwnd) {
    return std::max<int>(FontMetrics(hwnd).tmAveCharWidth, 1);
}

// Only a list of variable height asks its parent. The parent finds the list's own item height
// filled in, and that height stands if it changes nothing or if there is no parent.
int MeasureItem(HWND hwnd, int index, ULONG_PTR data) {
    int height = With(hwnd, [](ListState& s) { return s.itemHeight; });
    if (!(WindowStyle(hwnd) & LBS_OWNERDRAWVARIABLE)) return height;
    MEASUREITEMSTRUCT mis{ODT_LISTBOX,
                          static_cast<UINT>(GetDlgCtrlID(hwnd)),
                          static_cast<UINT>(index),
                          0,
                          static_cast<UINT>(height),
                          data};
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return static_cast<int>(mis.itemHeight);
}

void UpdateScrollBars(HWND hwnd);

// AT is the place wanted; a negative one or one past the end appends, so 7 in a list of three
// items becomes 3. LB_ADDSTRING passes -2, which in a sorted list means the place the text
// belongs.
LRESULT Insert(HWND hwnd, int at, LPARAM lParam) {
    Item item;
    if (KeepsStrings(hwnd))
        item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    else
        item.data = static_cast<ULONG_PTR>(lParam);
    int index = With(hwnd, [&](ListState& s) {
        int count = static_cast<int>(s.items.size());
        int i = at < 0 || at > count ? count : at;
        // upper_bound puts a new text after those equal to it, ignoring case, and relies on the
        // items being in order already. Without strings the texts are all empty, so the item goes
        // to the end.
        if (at == -2 && (WindowStyle(hwnd) & LBS_SORT))  // LB_ADDSTRING of a sorted list
            i = static_cast<int>(std::upper_bound(s.items.begin(), s.items.end(), item,
                                                  [](const Item& a, const Item& b) {
                                                      return FoldCase(a.text) < FoldCase(b.text);
                                                  }) -
                                 s.items.begin());
        s.items.insert(s.items.begin() + i, item);
        // Keeps the same item selected: with item 2 selected, inserting at 2 or before makes it 3.
        // LB_ERR is below any place, so no selection stays none.
        if (s.selected >= i) ++s.selected;
        return i;
    });
    // The item is measured only once it has its place, because the parent is told the index, and
    // outside the lock, because the parent is sent a message. WithItem checks the index again in
    // case the list changed meanwhile.
    int height = MeasureItem(hwnd, index, item.data);
    WithItem(hwnd, index, [&](ListState&, Item& placed) { return placed.height = height; });
    UpdateScrollBars(hwnd);
    return index;
}

// The rectangle of item INDEX in client coordinates, counting from the top item.
RECT ItemRect(HWND hwnd, const ListState& s, int index) {
    RECT client = ClientRectOf(hwnd);
    int y = 0;
    // Items above the top get negative positions. With heights 10, 20 and 30 and top 2, item 0
    // starts at -30, item 1 at -20 and item 3 at 30. INDEX must be valid, as it is not checked
    // here.
    if (index >= s.top)
        for (int i = s.top; i < index; ++i) y += s.items[static_cast<std::size_t>(i)].height;
    else
        for (int i = index; i < s.top; ++i) y -= s.items[static_cast<std::size_t>(i)].height;
    // At least as wide as the client area, so the highlight reaches its edge. A client width of
    // 100, an extent of 250 and a scroll of 40 give a rectangle from -40 to 210.
    int width = std::max<int>(client.right, s.extent);
    return RECT{-s.left, y, width - s.left, y + s.items[static_cast<std::size_t>(index)].height};
}

// How many items from FROM fit whole in the list's height (at least one).
int FittingFrom(const ListState& s, int from, int height) {
    // Three items of 20 in a height of 50 count as 2. An item taller than the list still counts as
    // 1, so the page size given to the scroll bar is never 0.
    int n = 0, used = 0;
    for (int i = from; i < static_cast<int>(s.items.size()); ++i) {
        used += s.items[static_cast<std::size_t>(i)].height;
        if (used > height) break;
        ++n;
    }
    return std::max(n, 1);
}

// The highest top item: the one from which the last items just fill the list.
int MaxTop(const ListState& s, int height) {
    // Five items of 20 in a height of 50: the last two fit, so the highest top is 3. A last item
    // taller than the list becomes the top itself, and an empty list gives 0.
    int used = 0, top = static_cast<int>(s.items.size());
    while (top > 0 && used + s.items[static_cast<std::size_t>(top - 1)].height <= height) {
        used += s.items[static_cast<std::size_t>(top - 1)].height;
        --top;
    }
    return std::min(top, std::max(0, static_cast<int>(s.items.size()) - 1));
}

// The scroll bars the list was made with show its items: the vertical one its items from the
// top one, the horizontal one its extent; each is hidden while everything fits (unless
// LBS_DISABLENOSCROLL), which changes the room the other has, so the two are settled twice.
void UpdateScrollBars(HWND hwnd) {
    for (int round = 0; round < 2; ++round) {
        // Read again in each round, since showing or hiding a bar in the first one changes the
        // client area.
        RECT client = ClientRectOf(hwnd);
        // The one place where both scroll positions are limited, so callers may store what was
        // asked for. The bars are then set from a copy, after the lock is released.
        ListState s = With(hwnd, [&](ListState& state) {
            state.top = std::clamp(state.top, 0, MaxTop(state, client.bottom));
            state.left = std::clamp(state.left, 0, std::max(0, state.extent - client.right));
            return state;
        });
        UINT keep = (WindowStyle(hwnd) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
        if (s.bars & WS_VSCROLL) {
            int count = static_cast<int>(s.items.size());
            // A page as large as the range hides the bar: three items that fit give the range 0 to
            // 2 and a page of 3. Otherwise the page is the number of whole items from the top,
            // which can change while scrolling when heights differ.
            bool fits = MaxTop(s, client.bottom) == 0 && s.top == 0;
            SCROLLINFO si{
                sizeof si,
                SIF_RANGE | SIF_PAGE | SIF_POS | keep,
                0,
                std::max(0, count - 1),
                static_cast<UINT>(fits ? std::max(count, 1) : FittingFrom(s, s.top, client.bottom)),
                s.top,
                0};
            SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        }
        if (s.bars & WS_HSCROLL) {
            // Counted in pixels: an extent of 250 in a client width of 100 gives the range 0 to
            // 249 and a page of 100, so the last position is 150, the same limit as the clamp on
            // `left`.
            SCROLLINFO si{sizeof si,
                          SIF_RANGE | SIF_PAGE | SIF_POS | keep,
                          0,
                          std::max(0, s.extent - 1),
                          static_cast<UINT>(std::max<LONG>(client.right, 0)),
                          s.left,
                          0};
            SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
        }
    }
    // Repaints even when no bar changed; callers that altered items or positions count on this and
    // do not invalidate by themselves.
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Only the lower bound is kept here; UpdateScrollBars brings a top that is too high down to
// MaxTop.
void SetTop(HWND hwnd, int top) {
    With(hwnd, [&](ListState& s) { return s.top = std::max(top, 0); });
    UpdateScrollBars(hwnd);
}

// Scrolls the least that shows item INDEX whole.
void ShowItem(HWND hwnd, int index) {
    int height = ClientRectOf(hwnd).bottom;
    int top = With(hwnd, [&](ListState& s) {
        // For an index without an item the top stays as it is.
        if (index < 0 || index >= static_cast<int>(s.items.size())) return s.top;
        if (index < s.top) return index;
        // Moves the top down one item at a time, because heights may differ. With room for three
        // items and top 0, showing item 5 stops at top 3.
        int top = s.top;
        while (top < index && index >= top + FittingFrom(s, top, height)) ++top;
        return top;
    });
    SetTop(hwnd, top);
}

// Goes by Y alone. A partly visible last item counts as hit; a point above the client area or
// below the last item gives LB_ERR.
int ItemAt(HWND hwnd, int y) {
    return With(hwnd, [&](ListState& s) {
        for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
            RECT r = ItemRect(hwnd, s, i);
            if (y >= r.top && y < r.bottom) return i;
        }
        return LB_ERR;
    });
}

// Selects item INDEX (none when there is no such item) and returns the selection.
int SetSelection(HWND hwnd, int index, bool notify) {
    // Worked out under the lock and used after it, so the parent is told only of a real change:
    // clicking the selected item again sends nothing. The mouse and the keys ask for the notice,
    // LB_SETCURSEL does not.
    bool changed = false;
    int selected = With(hwnd, [&](ListState& s) {
        int wanted = index >= 0 && index < static_cast<int>(s.items.size()) ? index : LB_ERR;
        changed = s.selected != wanted;
        return s.selected = wanted;
    });
    InvalidateRect(hwnd, nullptr, TRUE);
    if (changed && notify && (WindowStyle(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_SELCHANGE);
    return selected;
}

// The parent lets go of what it keeps with the items (owner-drawn lists keep their records).
void TellDeleted(HWND hwnd, int index, ULONG_PTR data) {
    // Items whose data is 0 are not reported. The item has already left the list when the parent
    // hears of it, so INDEX is the place it had.
    HWND parent = GetParent(hwnd);
    if (!data || !parent) return;
    DELETEITEMSTRUCT dis{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)),
                         static_cast<UINT>(index), hwnd, data};
    SendMessage(parent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Empties the list, telling the parent of each item from the last.
void DeleteAll(HWND hwnd) {
    // The items are moved out in one step and the parent is told afterwards, so a parent that
    // queries the list meanwhile finds it empty. The scroll bars are left to the caller.
    std::vector<Item> items = With(hwnd, [](ListState& s) {
        std::vector<Item> gone;
        gone.swap(s.items);
        s.selected = LB_ERR;
        s.top = 0;
        return gone;
    });
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i)
        TellDeleted(hwnd, i, items[static_cast<std::size_t>(i)].data);
}

void PaintList(HWND hwnd) {
    ControlPaint paint(hwnd);
    HDC dc = paint.dc();
    RECT client = ClientRectOf(hwnd);
    HBRUSH background = ControlColors(hwnd, dc, WM_CTLCOLORLISTBOX);
    // Covers the whole client area, which WM_ERASEBKGND leaves unpainted.
    FillRect(dc, &client, background);
    // Painting works on a copy, so the WM_DRAWITEM messages go out with no lock held and changes
    // the parent makes meanwhile do not disturb the loop.
    ListState s = With(hwnd, [](ListState& state) { return state; });
    bool focused = GetFocus() == hwnd;
    SetBkMode(dc, TRANSPARENT);
    for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
        RECT r = ItemRect(hwnd, s, i);
        // Stops at the first item wholly below the client area; one that is cut off at the bottom
        // is still drawn.
        if (r.top >= client.bottom) break;
        const Item& item = s.items[static_cast<std::size_t>(i)];
        bool selected = i == s.selected;
        // The parent draws the whole item, highlight and focus included, going by the state flags;
        // none of the text drawing below applies.
        if (OwnerDrawn(hwnd)) {
            DRAWITEMSTRUCT dis{ODT_LISTBOX,
                               static_cast<UINT>(GetDlgCtrlID(hwnd)),
                               static_cast<UINT>(i),
                               ODA_DRAWENTIRE,
                               static_cast<UINT>((selected ? ODS_SELECTED : 0) |
                                                 (selected && focused ? ODS_FOCUS : 0)),
                               hwnd,
                               dc,
                               r,
                               item.data};
            if (HWND parent = GetParent(hwnd))
                SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // The text starts 2 pixels in from the left, while the highlight and the focus rectangle
        // take the full width of the item.
        RECT text{r.left + 2, r.top, r.right, r.bottom};
        DrawText(dc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        if (selected && focused) DrawFocusRect(dc, &r);
    }
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Font messages come first, so that when WM_SETFONT is through, TextHeight already measures
    // with the new font. The new height replaces one set earlier with LB_SETITEMHEIGHT.
    if (HandleFontMessage(hwnd, message, wParam, lParam, result)) {
        if (message == WM_SETFONT) {
            With(hwnd, [&](ListState& s) { return s.itemHeight = TextHeight(hwnd); });
            UpdateScrollBars(hwnd);
        }
        return result;
    }
    // Going through INT_PTR keeps the sign, so an index of -1 sent as a WPARAM arrives as -1.
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
        case WM_CREATE:
            With(hwnd, [&](ListState& s) {
                // Read once at creation; UpdateScrollBars goes by this copy and not by the
                // window's present style.
                s.bars = WindowStyle(hwnd) & (WS_VSCROLL | WS_HSCROLL);
                return s.itemHeight = TextHeight(hwnd);
            });
            UpdateScrollBars(hwnd);
            return 0;
        // A taller list lowers the highest top, so growing the window can bring earlier items back
        // into view.
        case WM_SIZE:
            UpdateScrollBars(hwnd);
            return 0;
        // Done while the window still exists, so the parent can still use the handle it gets in
        // WM_DELETEITEM.
        case WM_DESTROY:
            DeleteAll(hwnd);
            return 0;
        case LB_ADDSTRING:
            return Insert(hwnd, -2, lParam);
        case LB_INSERTSTRING:
            // An index of -1 appends, and a place given here is used even in a sorted list.
            return Insert(hwnd, index, lParam);
        case LB_DELETESTRING: {
            ULONG_PTR data = 0;
            LRESULT left = WithItem(hwnd, index, [&](ListState& s, const Item& item) {
                // Copied before the erase, after which the reference no longer stands for this
                // item.
                data = item.data;
                s.items.erase(s.items.begin() + index);
                // With item 3 selected, deleting item 1 makes the selection 2. Deleting the
                // selected item leaves no selection, and the parent gets no LBN_SELCHANGE for it.
                if (s.selected == index)
                    s.selected = LB_ERR;
                else if (s.selected > index)
                    --s.selected;
                return static_cast<LRESULT>(s.items.size());
            });
            // LB_ERR is negative and a count is not, so the two cannot be confused, even when the
            // last item has gone.
            if (left == LB_ERR) return LB_ERR;
            TellDeleted(hwnd, index, data);
            UpdateScrollBars(hwnd);
            return left;
        }
        case LB_RESETCONTENT:
            DeleteAll(hwnd);
            UpdateScrollBars(hwnd);
            return 0;
        case LB_GETCOUNT:
            return With(hwnd, [](ListState& s) { return static_cast<LRESULT>(s.items.size()); });
        // An index of -1 clears the selection and returns LB_ERR; ShowItem then leaves the scroll
        // position alone.
        case LB_SETCURSEL: {
            LRESULT selected = SetSelection(hwnd, index, false);
            ShowItem(hwnd, index);
            return selected;
        }
        case LB_GETCURSEL:
            return With(hwnd, [](ListState& s) { return static_cast<LRESULT>(s.selected); });
        case LB_GETCARETINDEX:
            // The caret of a single-selection list is on its selection, else on the first item.
            return With(hwnd, [](ListState& s) {
                if (s.selected != LB_ERR) return static_cast<LRESULT>(s.selected);
                return static_cast<LRESULT>(s.items.empty() ? LB_ERR : 0);
            });
        case LB_GETTEXT:
        case LB_GETTEXTLEN: {
            // The text is copied out under the lock and the caller's buffer filled afterwards.
            // That buffer needs one byte more than the length returned, for the final null;
            // LB_GETTEXT with no buffer just returns the length.
            std::string text;
            if (WithItem(hwnd, index, [&](ListState&, const Item& item) {
                    text = item.text;
                    return 0;
                }) == LB_ERR)
                return LB_ERR;
            if (message == LB_GETTEXT && lParam)
                std::copy(text.c_str(), text.c_str() + text.size() + 1,
                          reinterpret_cast<char*>(lParam));
            return static_cast<LRESULT>(text.size());
        }
        case LB_GETITEMDATA:
            return WithItem(hwnd, index, [](ListState&, const Item& item) {
                return static_cast<LRESULT>(item.data);
            });
        case LB_SETITEMDATA:
            return WithItem(hwnd, index, [&](ListState&, Item& item) {
                item.data = static_cast<ULONG_PTR>(lParam);
                return 0;
            });
        case LB_GETITEMHEIGHT:
            return With(hwnd, [&](ListState& s) {
                // An index without an item gives the list's own item height, not LB_ERR, so the
                // question can be asked of an empty list.
                bool item = index >= 0 && index < static_cast<int>(s.items.size());
                return static_cast<LRESULT>(item ? s.items[static_cast<std::size_t>(index)].height
                                                 : s.itemHeight);
            });
        case LB_SETITEMHEIGHT:
            With(hwnd, [&](ListState& s) {
                if (index >= 0 && index < static_cast<int>(s.items.size()) &&
                    (WindowStyle(hwnd) & LBS_OWNERDRAWVARIABLE))
                    s.items[static_cast<std::size_t>(index)].height = LOWORD(lParam);
                else
                    s.itemHeight = LOWORD(lParam);
                return 0;
            });
            UpdateScrollBars(hwnd);
            return 0;
        case LB_GETITEMRECT:
            if (!lParam) return LB_ERR;
            return WithItem(hwnd, index, [&](ListState& s, const Item&) {
                *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, index);
                return 1;
            });
        case LB_GETTOPINDEX:
            return With(hwnd, [](ListState& s) { return static_cast<LRESULT>(s.top); });
        // The item becomes the top only as far as the end of the list allows: with ten equal items
        // and room for four, asking for 9 gives 6.
        case LB_SETTOPINDEX:
            if (WithItem(hwnd, index, [&](ListState& s, const Item&) { return s.top = index; }) ==
                LB_ERR)
                return LB_ERR;
            UpdateScrollBars(hwnd);
            return 0;
        case LB_FINDSTRING: {
            std::string wanted = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            return With(hwnd, [&](ListState& s) {
                int count = static_cast<int>(s.items.size());
                // Starts after INDEX, wraps round and looks at INDEX itself last. In a list of
                // four, index 2 gives the order 3, 0, 1, 2, and index -1 starts at item 0.
                for (int n = 1; n <= count; ++n) {
                    int i = (index + n + count) % count;
                    // rfind limited to position 0 is a test for a prefix, here without regard to
                    // case. An empty text matches the first item looked at.
                    if (FoldCase(s.items[static_cast<std::size_t>(i)].text)
                            .rfind(FoldCase(wanted), 0) == 0)
                        return static_cast<LRESULT>(i);
                }
                return static_cast<LRESULT>(LB_ERR);
            });
        }
        case LB_ITEMFROMPOINT: {
            int at = ItemAt(hwnd, GET_Y_LPARAM(lParam));
            // The high word is 1 when the point is on no item, and the low word is then 0;
            // otherwise the low word holds the index.
            return at == LB_ERR ? MAKELONG(0, 1) : MAKELONG(at, 0);
        }
        case LB_SETHORIZONTALEXTENT:
            // Only the low word counts, so the extent is at most 65535. A smaller extent also
            // pulls the sideways position back, through the clamp in UpdateScrollBars.
            With(hwnd, [&](ListState& s) { return s.extent = static_cast<int>(LOWORD(wParam)); });
            UpdateScrollBars(hwnd);
            return 0;
        case LB_GETHORIZONTALEXTENT:
            return With(hwnd, [](ListState& s) { return static_cast<LRESULT>(s.extent); });
        case WM_VSCROLL:
            // SB_ENDSCROLL only reports that scrolling is over, so it must not move the list.
            if (LOWORD(wParam) != SB_ENDSCROLL)
                SetTop(hwnd, RequestedScrollPos(hwnd, SB_VERT, wParam));
            return 0;
        case WM_HSCROLL:
            if (LOWORD(wParam) != SB_ENDSCROLL) {
                // One step sideways is an average character wide. The position is stored as
                // returned and limited by UpdateScrollBars.
                int left = RequestedScrollPos(hwnd, SB_HORZ, wParam, AverageCharWidth(hwnd));
                With(hwnd, [&](ListState& s) { return s.left = left; });
                UpdateScrollBars(hwnd);
            }
            return 0;
        case WM_MOUSEWHEEL: {
            int top = With(hwnd, [](ListState& s) { return s.top; });
            // A positive delta, the wheel turned away from the user, lowers the top. Multiplying
            // before dividing keeps parts of a notch: at three lines a notch, a delta of 40 gives
            // 40 * 3 / 120 = 1, where dividing first would give 0.
            SetTop(hwnd, top - GET_WHEEL_DELTA_WPARAM(wParam) * WHEEL_SCROLL_LINES / WHEEL_DELTA);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            int at = ItemAt(hwnd, GET_Y_LPARAM(lParam));
            // A click below the last item leaves the selection as it was.
            if (at != LB_ERR) SetSelection(hwnd, at, true);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            // Nothing is selected here, because the first press of the double click has already
            // done that through WM_LBUTTONDOWN.
            if (ItemAt(hwnd, GET_Y_LPARAM(lParam)) != LB_ERR && (WindowStyle(hwnd) & LBS_NOTIFY))
                NotifyParent(hwnd, LBN_DBLCLK);
            return 0;
        case WM_KEYDOWN: {
            int height = ClientRectOf(hwnd).bottom;
            // The three values are read in one hold of the lock, so they describe the same state
            // of the list.
            auto [count, current, page] = With(hwnd, [&](ListState& s) {
                return std::tuple{static_cast<int>(s.items.size()), s.selected,
                                  FittingFrom(s, s.top, height)};
            });
            int next = current;
            // With no selection `current` is -1, so Down and Up both give item 0.
            if (wParam == VK_DOWN) next = std::min(current + 1, count - 1);
            if (wParam == VK_UP) next = std::max(current - 1, 0);
            // A page moves one item less than fits, so one item stays in view for orientation:
            // from item 2 with a page of 5 the next is 6.
            if (wParam == VK_NEXT) next = std::min(std::max(current, 0) + page - 1, count - 1);
            if (wParam == VK_PRIOR) next = std::max(current - page + 1, 0);
            if (wParam == VK_HOME) next = 0;
            if (wParam == VK_END) next = count - 1;
            // In an empty list the steps above can leave 0 or -1, neither of which is an item.
            if (count <= 0) return 0;
            if (next != current) SetSelection(hwnd, next, true);
            // Runs for other keys too, so a key that moves nothing still brings the selection back
            // into view.
            ShowItem(hwnd, next);
            return 0;
        }
        case WM_GETDLGCODE:
            // Keeps a dialog from using the arrow keys to change control, so they reach WM_KEYDOWN
            // above; Tab is not asked for and still leaves the list.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            // PaintList asks for the focus at the time it draws, so the focus rectangle appears or
            // goes only with a repaint.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased without touching it; PaintList fills it just before
            // the items, which avoids a flicker.
            return 1;
        case WM_PAINT:
            PaintList(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The constant exists for its initializer, which hands over the registration of the class at
// program start. CS_DBLCLKS is what makes windows of the class receive WM_LBUTTONDBLCLK.
const bool kListClass =
    AddSystemClassProvider([] { RegisterControlClass("ListBox", ListProc, 0, CS_DBLCLKS); });

}  // namespace
}  // namespace nrv
