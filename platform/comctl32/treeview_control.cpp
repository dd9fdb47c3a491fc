// The tree view: items under items, expanded or not, one selection, pictures from an image list,
// lines and buttons, a vertical scroll bar of its own while its rows do not fit (the wheel and
// the keys scroll it too, keeping the selection in view), and editing an item's label in place:
// F2, or a click on the selected item's label that no second click follows within the
// double-click time.
#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/include/commctrl.h"
#include "platform/include/user_timers.h"
#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/windows/scroll_bars.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

constexpr int kIndent = 19;
constexpr UINT_PTR kEditTimer = 1;  // a click on the selected label waits for a second one

struct Item {
    HTREEITEM parent = nullptr;
    std::vector<HTREEITEM> children;
    std::string text;
    int image = 0;
    int selectedImage = 0;
    LPARAM param = 0;
    bool expanded = false;
};

struct TreeState : ClassState {
    std::map<HTREEITEM, Item> items;
    std::vector<HTREEITEM> roots;
    HTREEITEM selected = nullptr;
    HTREEITEM editing = nullptr;
    HWND edit = nullptr;
    HIMAGELIST images = nullptr;
    std::uintptr_t next = 1;
    int top = 0;                   // the first row shown
    bool clickedSelected = false;  // the button went down on the label of the selected item
};

template <class F>
auto With(HWND hwnd, F f) {
    return WithClassState<TreeState>(hwnd, f);
}

std::vector<HTREEITEM>& Siblings(TreeState& s, HTREEITEM parent) {
    return parent ? s.items[parent].children : s.roots;
}

// The items a person sees, from the top: each with its depth.
std::vector<std::pair<HTREEITEM, int>> Visible(const TreeState& s) {
    std::vector<std::pair<HTREEITEM, int>> out;
    std::function<void(const std::vector<HTREEITEM>&, int)> walk =
        [&](const std::vector<HTREEITEM>& level, int depth) {
            for (HTREEITEM h : level) {
                out.emplace_back(h, depth);
                const Item& item = s.items.at(h);
                if (item.expanded) walk(item.children, depth + 1);
            }
        };
    walk(s.roots, 0);
    return out;
}

int RowHeight(HWND hwnd, const TreeState& s) {
    HDC dc = GetDC(hwnd);
    if (HFONT font = ControlFont(hwnd)) SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    int cx = 0, cy = 0;
    if (s.images) ImageList_GetIconSize(s.images, &cx, &cy);
    return std::max<int>(tm.tmHeight + 3, cy + 1);
}

LRESULT Notify(HWND hwnd, UINT code, void* header) {
    auto* nm = static_cast<NMHDR*>(header);
    nm->hwndFrom = hwnd;
    nm->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    nm->code = code;
    HWND parent = GetParent(hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm)) : 0;
}

TVITEM Describe(const TreeState& s, HTREEITEM h) {
    TVITEM item{};
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    item.hItem = h;
    if (auto it = s.items.find(h); it != s.items.end()) {
        item.lParam = it->second.param;
        item.state =
            (s.selected == h ? TVIS_SELECTED : 0) | (it->second.expanded ? TVIS_EXPANDED : 0);
    }
    return item;
}

void Select(HWND hwnd, HTREEITEM h, UINT action) {
    NMTREEVIEW nm{};
    bool changed = With(hwnd, [&](TreeState& s) {
        if (h && !s.items.count(h)) return false;
        if (s.selected == h) return false;
        nm.itemOld = Describe(s, s.selected);
        s.selected = h;
        // A selected item is shown: its ancestors open.
        for (HTREEITEM p = h ? s.items[h].parent : nullptr; p; p = s.items[p].parent)
            s.items[p].expanded = true;
        nm.itemNew = Describe(s, h);
        return true;
    });
    if (!changed) return;
    nm.action = action;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, TVN_SELCHANGED, &nm);
}

void EndEdit(HWND tree, bool keep);

LRESULT CALLBACK LabelEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_USERDATA));
    HWND tree = GetParent(edit);
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        EndEdit(tree, wParam == VK_RETURN);
        return 0;
    }
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;
    LRESULT result = CallWindowProc(previous, edit, message, wParam, lParam);
    if (message == WM_KILLFOCUS) EndEdit(tree, true);
    return result;
}

RECT LabelRect(HWND hwnd, const TreeState& s, HTREEITEM h) {
    int row = RowHeight(hwnd, s), y = -s.top * row, cx = 0, cy = 0;
    if (s.images) ImageList_GetIconSize(s.images, &cx, &cy);
    bool root = (WindowStyle(hwnd) & TVS_LINESATROOT) != 0;
    for (const auto& [item, depth] : Visible(s)) {
        if (item == h) {
            int x = (depth + (root ? 1 : 0)) * kIndent + (s.images ? cx + 3 : 2);
            HDC dc = GetDC(hwnd);
            if (HFONT font = ControlFont(hwnd)) SelectObject(dc, font);
            SIZE size{};
            const std::string& text = s.items.at(h).text;
            GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
            ReleaseDC(hwnd, dc);
            return RECT{x, y, x + size.cx + 4, y + row};
        }
        y += row;
    }
    return RECT{0, 0, 0, 0};
}

HWND BeginEdit(HWND hwnd, HTREEITEM h) {
    NMTVDISPINFO info{};
    std::string text;
    RECT r{};
    bool known = With(hwnd, [&](TreeState& s) {
        if (!s.items.count(h)) return false;
        info.item = Describe(s, h);
        text = s.items[h].text;
        r = LabelRect(hwnd, s, h);
        return true;
    });
    if (!known) return nullptr;
    info.item.mask |= TVIF_TEXT;
    info.item.pszText = text.data();
    if (Notify(hwnd, TVN_BEGINLABELEDIT, &info)) return nullptr;
    HWND edit =
        CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                       r.left, r.top, std::max<LONG>(r.right - r.left + 40, 60), r.bottom - r.top,
                       hwnd, nullptr, nullptr, nullptr);
    if (!edit) return nullptr;
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(hwnd)), FALSE);
    SetWindowLongPtr(
        edit, GWLP_USERDATA,
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelEditProc)));
    With(hwnd, [&](TreeState& s) {
        s.editing = h;
        return s.edit = edit;
    });
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    return edit;
}

void EndEdit(HWND tree, bool keep) {
    HWND edit = nullptr;
    HTREEITEM h = nullptr;
    NMTVDISPINFO info{};
    With(tree, [&](TreeState& s) {
        edit = std::exchange(s.edit, nullptr);
        h = std::exchange(s.editing, nullptr);
        info.item = Describe(s, h);
        return 0;
    });
    if (!edit) return;
    std::string text = WindowText(edit);
    info.item.mask |= TVIF_TEXT;
    info.item.pszText = keep ? text.data() : nullptr;
    // The parent keeps the new label by answering TRUE.
    if (Notify(tree, TVN_ENDLABELEDIT, &info) && keep)
        With(tree, [&](TreeState& s) {
            if (s.items.count(h)) s.items[h].text = text;
            return 0;
        });
    DestroyWindow(edit);
    InvalidateRect(tree, nullptr, TRUE);
    if (GetFocus() == nullptr || GetFocus() == edit) SetFocus(tree);
}

void UpdateScrollBar(HWND hwnd);

LRESULT InsertItem(HWND hwnd, const TVINSERTSTRUCT* insert) {
    if (!insert) return 0;
    LRESULT handle = With(hwnd, [&](TreeState& s) -> LRESULT {
        HTREEITEM parent = insert->hParent == TVI_ROOT ? nullptr : insert->hParent;
        if (parent && !s.items.count(parent)) return 0;
        auto h = reinterpret_cast<HTREEITEM>(s.next++);
        Item item;
        item.parent = parent;
        const TVITEM& tv = insert->item;
        if ((tv.mask & TVIF_TEXT) && tv.pszText) item.text = tv.pszText;
        if (tv.mask & TVIF_IMAGE) item.image = tv.iImage;
        if (tv.mask & TVIF_SELECTEDIMAGE) item.selectedImage = tv.iSelectedImage;
        if (tv.mask & TVIF_PARAM) item.param = tv.lParam;
        if ((tv.mask & TVIF_STATE) && (tv.stateMask & TVIS_EXPANDED))
            item.expanded = (tv.state & TVIS_EXPANDED) != 0;
        std::vector<HTREEITEM>& level = Siblings(s, parent);
        auto at = level.end();
        if (insert->hInsertAfter == TVI_FIRST) {
            at = level.begin();
        } else if (insert->hInsertAfter == TVI_SORT) {
            at = std::find_if(level.begin(), level.end(),
                              [&](HTREEITEM o) { return s.items[o].text > item.text; });
        } else if (insert->hInsertAfter != TVI_LAST) {
            at = std::find(level.begin(), level.end(), insert->hInsertAfter);
            if (at != level.end()) ++at;
        }
        level.insert(at, h);
        s.items[h] = item;
        return reinterpret_cast<LRESULT>(h);
    });
    UpdateScrollBar(hwnd);
    return handle;
}

void CollectDeleted(TreeState& s, HTREEITEM h, std::vector<std::pair<HTREEITEM, LPARAM>>& gone) {
    for (HTREEITEM child : s.items[h].children) CollectDeleted(s, child, gone);
    gone.emplace_back(h, s.items[h].param);
}

LRESULT DeleteItem(HWND hwnd, HTREEITEM h) {
    std::vector<std::pair<HTREEITEM, LPARAM>> gone;
    bool selectionGone = false;
    bool ok = With(hwnd, [&](TreeState& s) {
        std::vector<HTREEITEM> targets;
        if (h == TVI_ROOT || !h)
            targets = s.roots;
        else if (s.items.count(h))
            targets = {h};
        else
            return false;
        for (HTREEITEM t : targets) {
            CollectDeleted(s, t, gone);
            auto& level = Siblings(s, s.items[t].parent);
            level.erase(std::remove(level.begin(), level.end(), t), level.end());
        }
        for (const auto& [item, param] : gone) {
            if (s.selected == item) {
                s.selected = nullptr;
                selectionGone = true;
            }
            s.items.erase(item);
        }
        return true;
    });
    for (const auto& [item, param] : gone) {
        NMTREEVIEW nm{};
        nm.itemOld.hItem = item;
        nm.itemOld.lParam = param;
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        Notify(hwnd, TVN_DELETEITEM, &nm);
    }
    if (selectionGone) {
        NMTREEVIEW nm{};
        Notify(hwnd, TVN_SELCHANGED, &nm);
    }
    UpdateScrollBar(hwnd);
    return ok ? TRUE : FALSE;
}

LRESULT NextItem(HWND hwnd, UINT relation, HTREEITEM h) {
    return With(hwnd, [&](TreeState& s) -> LRESULT {
        auto handle = [](HTREEITEM item) { return reinterpret_cast<LRESULT>(item); };
        switch (relation) {
            case TVGN_ROOT:
                return s.roots.empty() ? 0 : handle(s.roots.front());
            case TVGN_CARET:
                return handle(s.selected);
            case TVGN_FIRSTVISIBLE: {
                auto visible = Visible(s);
                return s.top < static_cast<int>(visible.size())
                           ? handle(visible[static_cast<std::size_t>(s.top)].first)
                           : 0;
            }
            default:
                break;
        }
        if (!s.items.count(h)) return 0;
        const Item& item = s.items[h];
        if (relation == TVGN_CHILD)
            return item.children.empty() ? 0 : handle(item.children.front());
        if (relation == TVGN_PARENT) return handle(item.parent);
        const auto& level = Siblings(s, item.parent);
        auto at = std::find(level.begin(), level.end(), h);
        if (relation == TVGN_NEXT) return at + 1 < level.end() ? handle(*(at + 1)) : 0;
        if (relation == TVGN_PREVIOUS) return at != level.begin() ? handle(*(at - 1)) : 0;
        return 0;
    });
}

LRESULT GetOrSetItem(HWND hwnd, TVITEM* tv, bool set) {
    if (!tv) return FALSE;
    LRESULT ok = With(hwnd, [&](TreeState& s) -> LRESULT {
        auto it = s.items.find(tv->hItem);
        if (it == s.items.end()) return FALSE;
        Item& item = it->second;
        if (set) {
            if ((tv->mask & TVIF_TEXT) && tv->pszText) item.text = tv->pszText;
            if (tv->mask & TVIF_IMAGE) item.image = tv->iImage;
            if (tv->mask & TVIF_SELECTEDIMAGE) item.selectedImage = tv->iSelectedImage;
            if (tv->mask & TVIF_PARAM) item.param = tv->lParam;
            if ((tv->mask & TVIF_STATE) && (tv->stateMask & TVIS_EXPANDED))
                item.expanded = (tv->state & TVIS_EXPANDED) != 0;
            return TRUE;
        }
        if ((tv->mask & TVIF_TEXT) && tv->pszText && tv->cchTextMax > 0) {
            std::size_t n =
                std::min(item.text.size(), static_cast<std::size_t>(tv->cchTextMax - 1));
            std::copy(item.text.begin(), item.text.begin() + static_cast<std::ptrdiff_t>(n),
                      tv->pszText);
            tv->pszText[n] = '\0';
        }
        if (tv->mask & TVIF_IMAGE) tv->iImage = item.image;
        if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = item.selectedImage;
        if (tv->mask & TVIF_PARAM) tv->lParam = item.param;
        if (tv->mask & TVIF_CHILDREN) tv->cChildren = item.children.empty() ? 0 : 1;
        if (tv->mask & TVIF_STATE)
            tv->state =
                (s.selected == tv->hItem ? TVIS_SELECTED : 0) | (item.expanded ? TVIS_EXPANDED : 0);
        return TRUE;
    });
    if (set) InvalidateRect(hwnd, nullptr, TRUE);
    return ok;
}

void DottedLine(HDC dc, int x0, int y0, int x1, int y1) {
    COLORREF grey = GetSysColor(COLOR_BTNSHADOW);
    for (int x = x0; x <= x1; x += 2)
        for (int y = y0; y <= y1; y += 2) SetPixel(dc, x, y, grey);
}

void PaintTree(HWND hwnd) {
    ControlPaint paint(hwnd);
    HDC dc = paint.dc();
    RECT client = ClientRectOf(hwnd);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    TreeState s = With(hwnd, [](TreeState& state) { return state; });
    DWORD style = WindowStyle(hwnd);
    int row = RowHeight(hwnd, s), cx = 0, cy = 0;
    if (s.images) ImageList_GetIconSize(s.images, &cx, &cy);
    bool root = (style & TVS_LINESATROOT) != 0, focused = GetFocus() == hwnd;
    SetBkMode(dc, TRANSPARENT);
    int y = -s.top * row;
    for (const auto& [h, depth] : Visible(s)) {
        if (y < 0) {
            y += row;
            continue;
        }
        const Item& item = s.items.at(h);
        int level = depth + (root ? 1 : 0);
        int mid = y + row / 2, x = level * kIndent;
        if ((style & TVS_HASLINES) && level > 0) {
            int lineX = x - kIndent / 2;
            DottedLine(dc, lineX, mid, x - 2, mid);
            const auto& siblings = item.parent ? s.items.at(item.parent).children : s.roots;
            bool last = siblings.back() == h, first = siblings.front() == h && !item.parent;
            DottedLine(dc, lineX, first ? mid : y, lineX, last ? mid : y + row - 1);
            // The lines of the levels above that go on past this item.
            HTREEITEM up = item.parent;
            for (int l = level - 1; up && l > 0; --l) {
                const Item& upper = s.items.at(up);
                const auto& upperSiblings =
                    upper.parent ? s.items.at(upper.parent).children : s.roots;
                if (upperSiblings.back() != up)
                    DottedLine(dc, l * kIndent - kIndent / 2, y, l * kIndent - kIndent / 2,
                               y + row - 1);
                up = upper.parent;
            }
            if ((style & TVS_HASBUTTONS) && !item.children.empty()) {
                RECT box{lineX - 4, mid - 4, lineX + 5, mid + 5};
                FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
                FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
                RECT minus{lineX - 2, mid, lineX + 3, mid + 1};
                FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
                if (!item.expanded) {
                    RECT plus{lineX, mid - 2, lineX + 1, mid + 3};
                    FillRect(dc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
                }
            }
        }
        if (s.images) {
            ImageList_Draw(s.images, s.selected == h ? item.selectedImage : item.image, dc, x,
                           y + (row - cy) / 2, ILD_NORMAL);
            x += cx + 1;
        }
        SIZE size{};
        GetTextExtentPoint32(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
        RECT label{x, y + 1, x + size.cx + 4, y + row - 1};
        bool selected = s.selected == h && h != s.editing;
        if (selected && (focused || (style & TVS_SHOWSELALWAYS))) {
            FillRect(dc, &label, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        } else {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        }
        if (h != s.editing)
            TextOut(dc, x + 2, y + (row - size.cy) / 2, item.text.c_str(),
                    static_cast<int>(item.text.size()));
        if (selected && focused) DrawFocusRect(dc, &label);
        y += row;
        if (y >= client.bottom) break;
    }
}

HTREEITEM ItemAtRow(HWND hwnd, int y) {
    return With(hwnd, [&](TreeState& s) -> HTREEITEM {
        int row = RowHeight(hwnd, s);
        auto visible = Visible(s);
        int index = y / std::max(row, 1) + s.top;
        return y >= 0 && index < static_cast<int>(visible.size())
                   ? visible[static_cast<std::size_t>(index)].first
                   : nullptr;
    });
}

int RowsShown(HWND hwnd, const TreeState& s) {
    return std::max(1,
                    static_cast<int>(ClientRectOf(hwnd).bottom / std::max(RowHeight(hwnd, s), 1)));
}

// The bar shows the rows: all of them its range, those that fit its page, the top its
// position; it goes while every row fits, which gives the rows its width back.
void UpdateScrollBar(HWND hwnd) {
    for (int round = 0; round < 2; ++round) {
        auto [rows, shown, top] = With(hwnd, [&](TreeState& s) {
            int count = static_cast<int>(Visible(s).size()), fit = RowsShown(hwnd, s);
            s.top = std::clamp(s.top, 0, std::max(0, count - fit));
            return std::tuple{count, fit, s.top};
        });
        if (WindowStyle(hwnd) & TVS_NOSCROLL) break;
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      std::max(0, rows - 1),
                      static_cast<UINT>(shown),
                      top,
                      0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void SetTop(HWND hwnd, int top) {
    With(hwnd, [&](TreeState& s) { return s.top = top; });
    UpdateScrollBar(hwnd);
}

// Opens the item's ancestors and scrolls the least that shows its row.
void EnsureVisible(HWND hwnd, HTREEITEM h) {
    int top = With(hwnd, [&](TreeState& s) {
        if (!s.items.count(h)) return s.top;
        for (HTREEITEM p = s.items[h].parent; p; p = s.items[p].parent) s.items[p].expanded = true;
        auto visible = Visible(s);
        auto row = static_cast<int>(std::find_if(visible.begin(), visible.end(),
                                                 [&](const auto& v) { return v.first == h; }) -
                                    visible.begin());
        int fit = RowsShown(hwnd, s);
        if (row < s.top) return row;
        if (row >= s.top + fit) return row - fit + 1;
        return s.top;
    });
    SetTop(hwnd, top);
}

void Expand(HWND hwnd, HTREEITEM h, UINT how) {
    With(hwnd, [&](TreeState& s) {
        if (!s.items.count(h)) return 0;
        Item& item = s.items[h];
        item.expanded = how == TVE_EXPAND ? true : how == TVE_COLLAPSE ? false : !item.expanded;
        return 0;
    });
    UpdateScrollBar(hwnd);
}

// The keys: up and down a row, Page Up and Page Down a page, Home and End; right opens an item
// or goes to its first child, left closes it or goes to its parent; F2 edits the label.
void KeyDown(HWND hwnd, WPARAM key) {
    if (key == VK_F2) {
        HTREEITEM current = With(hwnd, [](TreeState& s) { return s.selected; });
        if (current && (WindowStyle(hwnd) & TVS_EDITLABELS)) BeginEdit(hwnd, current);
        return;
    }
    auto [visible, selected, page] = With(hwnd, [&](TreeState& s) {
        return std::tuple{Visible(s), s.selected, RowsShown(hwnd, s)};
    });
    if (visible.empty()) return;
    const HTREEITEM current = selected;  // a name the lambdas below may capture
    auto at = std::find_if(visible.begin(), visible.end(),
                           [&](const auto& v) { return v.first == current; });
    auto last = static_cast<std::ptrdiff_t>(visible.size()) - 1;
    std::ptrdiff_t i = at == visible.end() ? 0 : at - visible.begin(), next = i;
    auto [hasChildren, expanded, parent] = With(hwnd, [&](TreeState& s) {
        if (!current || !s.items.count(current)) return std::tuple{false, false, HTREEITEM{}};
        const Item& item = s.items[current];
        return std::tuple{!item.children.empty(), item.expanded, item.parent};
    });
    switch (key) {
        case VK_DOWN:
            next = std::min(i + 1, last);
            break;
        case VK_UP:
            next = std::max<std::ptrdiff_t>(i - 1, 0);
            break;
        case VK_NEXT:
            next = std::min(i + page - 1, last);
            break;
        case VK_PRIOR:
            next = std::max<std::ptrdiff_t>(i - page + 1, 0);
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = last;
            break;
        case VK_RIGHT:
            if (hasChildren && !expanded) Expand(hwnd, current, TVE_EXPAND);
            if (hasChildren && expanded) next = std::min(i + 1, last);
            break;
        case VK_LEFT:
            if (hasChildren && expanded) {
                Expand(hwnd, current, TVE_COLLAPSE);
            } else if (parent) {
                Select(hwnd, parent, TVC_BYKEYBOARD);
                EnsureVisible(hwnd, parent);
            }
            return;
        default:
            return;
    }
    HTREEITEM target = visible[static_cast<std::size_t>(next)].first;
    if (target != current) Select(hwnd, target, TVC_BYKEYBOARD);
    EnsureVisible(hwnd, target);
}

LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleFontMessage(hwnd, message, wParam, lParam, result)) {
        if (message == WM_SETFONT) UpdateScrollBar(hwnd);
        return result;
    }
    auto item = reinterpret_cast<HTREEITEM>(lParam);
    switch (message) {
        case TVM_INSERTITEM:
            return InsertItem(hwnd, reinterpret_cast<const TVINSERTSTRUCT*>(lParam));
        case TVM_DELETEITEM:
            return DeleteItem(hwnd, item);
        case TVM_EXPAND:
            Expand(hwnd, item, static_cast<UINT>(wParam));
            return TRUE;
        case TVM_GETCOUNT:
            return With(hwnd, [](TreeState& s) { return static_cast<LRESULT>(s.items.size()); });
        case TVM_SETIMAGELIST: {
            LRESULT old = With(hwnd, [&](TreeState& s) {
                return reinterpret_cast<LRESULT>(
                    std::exchange(s.images, reinterpret_cast<HIMAGELIST>(lParam)));
            });
            UpdateScrollBar(hwnd);
            return old;
        }
        case TVM_GETIMAGELIST:
            return With(hwnd, [](TreeState& s) { return reinterpret_cast<LRESULT>(s.images); });
        case TVM_GETNEXTITEM:
            return NextItem(hwnd, static_cast<UINT>(wParam), item);
        case TVM_SELECTITEM:
            if (wParam != TVGN_CARET) return FALSE;
            Select(hwnd, item, TVC_UNKNOWN);
            if (item) EnsureVisible(hwnd, item);
            return TRUE;
        case TVM_GETITEM:
            return GetOrSetItem(hwnd, reinterpret_cast<TVITEM*>(lParam), false);
        case TVM_SETITEM:
            return GetOrSetItem(hwnd, reinterpret_cast<TVITEM*>(lParam), true);
        case TVM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return FALSE;
            HTREEITEM target = *reinterpret_cast<HTREEITEM*>(lParam);
            RECT label = With(hwnd, [&](TreeState& s) { return LabelRect(hwnd, s, target); });
            if (label.bottom == 0) return FALSE;
            *r = wParam ? label : RECT{0, label.top, ClientRectOf(hwnd).right, label.bottom};
            return TRUE;
        }
        case TVM_EDITLABEL:
            return reinterpret_cast<LRESULT>(BeginEdit(hwnd, item));
        case TVM_GETEDITCONTROL:
            return With(hwnd, [](TreeState& s) { return reinterpret_cast<LRESULT>(s.edit); });
        case TVM_ENDEDITLABELNOW:
            EndEdit(hwnd, wParam == 0);
            return TRUE;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            HTREEITEM hit = ItemAtRow(hwnd, GET_Y_LPARAM(lParam));
            if (!hit) return 0;
            bool hasChildren =
                With(hwnd, [&](TreeState& s) { return !s.items[hit].children.empty(); });
            RECT label = With(hwnd, [&](TreeState& s) { return LabelRect(hwnd, s, hit); });
            int x = GET_X_LPARAM(lParam);
            With(hwnd, [&](TreeState& s) {
                return s.clickedSelected = s.selected == hit && x >= label.left && x < label.right;
            });
            if (hasChildren && x < label.left - 2) Expand(hwnd, hit, TVE_TOGGLE);
            Select(hwnd, hit, TVC_BYMOUSE);
            EnsureVisible(hwnd, hit);
            return 0;
        }
        case WM_LBUTTONUP:
            // A click on the label of the item already selected edits it, unless it becomes a
            // double click.
            if (With(hwnd, [](TreeState& s) { return std::exchange(s.clickedSelected, false); }) &&
                (WindowStyle(hwnd) & TVS_EDITLABELS))
                SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
            return 0;
        case WM_TIMER:
            if (wParam == kEditTimer) {
                KillTimer(hwnd, kEditTimer);
                if (HTREEITEM current = With(hwnd, [](TreeState& s) { return s.selected; }))
                    BeginEdit(hwnd, current);
            }
            return 0;
        case WM_VSCROLL:
            if (LOWORD(wParam) != SB_ENDSCROLL)
                SetTop(hwnd, RequestedScrollPos(hwnd, SB_VERT, wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            int top = With(hwnd, [](TreeState& s) { return s.top; });
            SetTop(hwnd, top - GET_WHEEL_DELTA_WPARAM(wParam) * WHEEL_SCROLL_LINES / WHEEL_DELTA);
            return 0;
        }
        case WM_SIZE:
            UpdateScrollBar(hwnd);
            return 0;
        case TVM_ENSUREVISIBLE:
            if (!With(hwnd, [&](TreeState& s) { return s.items.count(item) != 0; })) return FALSE;
            EnsureVisible(hwnd, item);
            return TRUE;
        case TVM_GETVISIBLECOUNT:
            return With(hwnd,
                        [&](TreeState& s) { return static_cast<LRESULT>(RowsShown(hwnd, s)); });
        case WM_LBUTTONDBLCLK: {
            KillTimer(hwnd, kEditTimer);
            HTREEITEM hit = ItemAtRow(hwnd, GET_Y_LPARAM(lParam));
            if (hit) Expand(hwnd, hit, TVE_TOGGLE);
            NMHDR nm{};
            Notify(hwnd, NM_DBLCLK, &nm);
            return 0;
        }
        case WM_KEYDOWN:
            KeyDown(hwnd, wParam);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintTree(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterTree() {
    RegisterControlClass(WC_TREEVIEW, TreeProc, 0, CS_DBLCLKS);
}
const bool kTreeClass = AddSystemClassProvider(RegisterTree);

}  // namespace
}  // namespace nrv
