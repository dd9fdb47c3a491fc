/*
 * Turns a window's menu into a row of item rectangles, then paints them, reports them or acts on a
 * press. LayOutMenuBar is the one place where rectangles are worked out, so what is drawn, listed
 * and hit agrees. They are relative to the window's corner, and the functions that deal in screen
 * points shift them by the window's position. PressMenuBar leaves the open bar and item in
 * thread-local variables that DrawMenuBar reads, so the pressed look appears only when both run on
 * one thread.
 */
#include "platform/user32/controls/menu_bar.h"

#include "platform/base/codepage.h"
#include "platform/gdi32/gdi_objects.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/controls/menu_table.h"
#include "platform/user32/controls/popup_menu.h"
#include "platform/user32/painting/nonclient.h"
#include "platform/user32/painting/window_surfaces.h"

namespace nrv {
namespace {

constexpr int kItemPadding = 6;  // each side of an item's text

// The bar item whose pop-up this thread has open: drawn pressed.
thread_local HMENU t_openBar = nullptr;
// An index into LayOutMenuBar's result, which leaves separators out, so it can differ from the
// item's position in the menu.
thread_local int t_openItem = -1;

// With a top frame of 4 and a caption of 18, the bar runs from y 22 to 41.
RECT BarRect(DWORD style, DWORD exStyle, SIZE size) {
    FrameMetrics m = FrameOf(style, exStyle, true);
    return RECT{m.left, m.top + m.caption, size.cx - m.right, m.top + m.caption + kMenuBarHeight};
}

std::vector<MenuBarItem> ItemsOf(HWND hwnd) {
    auto g = Geometry(hwnd);
    if (!g || !g->menu) return {};
    return LayOutMenuBar(g->menu, g->style, g->exStyle,
                         SIZE{g->rect.right - g->rect.left, g->rect.bottom - g->rect.top});
}

}  // namespace

HFONT MenuFont() {
    // Created on the first call and shared from then on, so a caller must not delete it.
    static HFONT font = [] {
        LOGFONT lf = gdi::PointFont("MS Sans Serif", 8);
        return CreateFontIndirect(&lf);
    }();
    return font;
}

std::vector<MenuBarItem> LayOutMenuBar(HMENU menu, DWORD style, DWORD exStyle, SIZE size) {
    std::vector<MenuBarItem> items;
    auto contents = FindMenu(menu);
    if (!contents) return items;
    RECT bar = BarRect(style, exStyle, size);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    LONG x = bar.left;
    for (const MenuItem& item : contents->items) {
        if (item.flags & MF_SEPARATOR) continue;
        RECT text{0, 0, 0, 0};
        DrawText(dc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
        // The measured rectangle starts at 0, so its right edge is the text's width. A text 30
        // wide makes an item 42 wide; with bar.left at 4 it spans 4 to 46, and the next item
        // starts at 46.
        LONG width = text.right + 2 * kItemPadding;
        items.push_back(
            {RECT{x, bar.top, x + width, bar.bottom}, item.text, item.popup, item.id, item.flags});
        x += width;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return items;
}

void DrawMenuBar(HDC dc, HMENU menu, DWORD style, DWORD exStyle, SIZE size) {
    RECT bar = BarRect(style, exStyle, size);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    int index = 0;
    for (const MenuBarItem& item : LayOutMenuBar(menu, style, exStyle, size)) {
        if (menu == t_openBar && index++ == t_openItem) {
            RECT pressed = item.rect;
            DrawEdge(dc, &pressed, BDR_SUNKENOUTER, BF_RECT);
        }
        bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        RECT text = item.rect;
        DrawText(dc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, old);
}

nlohmann::json MenuBarItems(HWND hwnd) {
    nlohmann::json items = nlohmann::json::array();
    RECT window{};
    GetWindowRect(hwnd, &window);
    for (const MenuBarItem& item : ItemsOf(hwnd)) {
        nlohmann::json node = {
            {"id", item.popup ? 0 : static_cast<long long>(item.id)},
            {"text", Cp1252ToUtf8(TextWithoutMarks(item.text))},
            {"rect",
             {window.left + item.rect.left, window.top + item.rect.top,
              window.left + item.rect.right, window.top + item.rect.bottom}},
            {"popup", item.popup != nullptr},
            {"grayed", (item.flags & (MF_GRAYED | MF_DISABLED)) != 0},
        };
        items.push_back(node);
    }
    return items;
}

bool MenuBarItemPoint(HWND hwnd, const std::string& text, POINT& point) {
    // Item texts are held in Windows-1252, so the wanted text is brought to that form to compare.
    // The first match wins, grayed or not, and point stays untouched when nothing matches.
    std::string wanted = Utf8ToCp1252(text);
    RECT window{};
    GetWindowRect(hwnd, &window);
    for (const MenuBarItem& item : ItemsOf(hwnd)) {
        if (TextWithoutMarks(item.text) != wanted) continue;
        point = POINT{window.left + (item.rect.left + item.rect.right) / 2,
                      window.top + (item.rect.top + item.rect.bottom) / 2};
        return true;
    }
    return false;
}

void PressMenuBar(HWND hwnd, POINT at) {
    RECT window{};
    GetWindowRect(hwnd, &window);
    POINT inWindow{at.x - window.left, at.y - window.top};
    auto items = ItemsOf(hwnd);
    auto usable = [&](std::size_t i) { return !(items[i].flags & (MF_GRAYED | MF_DISABLED)); };
    std::size_t i = 0;
    while (i < items.size() && !(PtInRect(&items[i].rect, inWindow) && usable(i))) ++i;
    // A press on a grayed item or on the empty stretch of the bar matches nothing and ends here.
    if (i == items.size()) return;
    if (!items[i].popup) {
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(items[i].id, 0), 0);
        return;
    }
    // The arrows walk along the bar from pop-up to pop-up, the open item drawn pressed.
    t_openBar = GetMenu(hwnd);
    for (;;) {
        t_openItem = static_cast<int>(i);
        InvalidateRect(hwnd, nullptr, FALSE);
        int step = TrackBarPopup(
            items[i].popup,
            POINT{window.left + items[i].rect.left, window.top + items[i].rect.bottom}, hwnd);
        if (step == 0 || !IsWindow(hwnd)) break;
        std::size_t next = i;
        // A step of 1 moves right and any other nonzero step moves left: adding size - 1 modulo
        // size goes back one without dropping below zero, so with 4 items 0 leads to 3. Plain and
        // grayed items are passed over. Coming round to i again ends the search, so a lone pop-up
        // simply reopens.
        do {
            next = (next + (step == 1 ? 1 : items.size() - 1)) % items.size();
        } while (next != i && !(items[next].popup && usable(next)));
        i = next;
    }
    t_openBar = nullptr;
    t_openItem = -1;
}

}  // namespace nrv
