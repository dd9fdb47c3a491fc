// Pop-up menus tracked at a point of the screen: the menu window of class "#32768", drawn in the
// era's look (raised frame, menu face, the highlighted item in the selection colours, grayed items
// embossed, check marks, separators etched, a pop-up item's arrow, mnemonics underlined), and the
// loop that runs while it is open: the mouse highlights what it passes over, opens a pop-up
// item's menu beside it (a cascade) and chooses; the keyboard moves the highlight, opens and
// closes cascades with the right and left arrows, chooses with Enter or an item's mnemonic and
// steps back with Escape; every other message of the thread goes on as usual.
#include "platform/user32/controls/popup_menu.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/base/codepage.h"
#include "platform/include/dialogs.h"
#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/desktop_db.h"
#include "platform/user32/controls/menu_bar.h"
#include "platform/user32/controls/menu_table.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

constexpr int kItemHeight = 17;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 17;  // left of the text: where a check mark goes
constexpr int kArrowColumn = 17;  // right of the text: where a pop-up item's arrow goes
constexpr int kFrame = 3;         // the raised frame of WS_DLGFRAME

// One open menu of the cascade: its window, items and where they lie.
struct Level {
    HWND window = nullptr;
    std::vector<MenuItem> items;
    std::vector<RECT> rects;  // client coordinates of the menu window
    int highlighted = -1;
};

// What TrackPopupMenu tracks: one menu per thread at a time, with the cascade open from it.
struct Tracking {
    HWND owner = nullptr;
    UINT flags = 0;
    std::vector<std::unique_ptr<Level>> levels;  // the tracked menu first, its cascade after
    bool ended = false;
    UINT chosen = 0;
    int* barStep = nullptr;  // opened from a menu bar: where the arrows ask to go along it
};
thread_local Tracking* t_tracking = nullptr;

Level* LevelOf(HWND hwnd) {
    if (!t_tracking) return nullptr;
    for (auto& level : t_tracking->levels)
        if (level->window == hwnd) return level.get();
    return nullptr;
}

std::size_t DepthOf(const Tracking& t, const Level& level) {
    for (std::size_t i = 0; i < t.levels.size(); ++i)
        if (t.levels[i].get() == &level) return i;
    return 0;
}

bool IsCommand(const MenuItem& item) {
    return !(item.flags & (MF_POPUP | MF_SEPARATOR));
}

bool Grayed(const MenuItem& item) {
    return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

bool Choosable(const MenuItem& item) {
    return IsCommand(item) && !Grayed(item);
}

// Lays the items out one under the other; the client area's size.
SIZE LayOut(Level& t) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    int widest = 0, y = 0;
    for (const MenuItem& item : t.items) {
        int height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        if (!(item.flags & MF_SEPARATOR)) {
            RECT text{0, 0, 0, 0};
            DrawText(dc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
            widest = std::max(widest, static_cast<int>(text.right));
        }
        t.rects.push_back(RECT{0, y, 0, y + height});
        y += height;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    int width = kCheckColumn + widest + kArrowColumn;
    for (RECT& r : t.rects) r.right = width;
    return SIZE{width, y};
}

// Where the menu window goes: aligned to (x, y) as FLAGS ask, turned to the other side of the
// point where it would leave the screen.
POINT Place(int x, int y, SIZE size, UINT flags) {
    int left = (flags & TPM_RIGHTALIGN)    ? x - size.cx
               : (flags & TPM_CENTERALIGN) ? x - size.cx / 2
                                           : x;
    int top = (flags & TPM_BOTTOMALIGN)    ? y - size.cy
              : (flags & TPM_VCENTERALIGN) ? y - size.cy / 2
                                           : y;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (left + size.cx > screenWidth) left = x - size.cx;
    if (top + size.cy > screenHeight) top = y - size.cy;
    return POINT{std::clamp(left, 0, std::max(0, screenWidth - static_cast<int>(size.cx))),
                 std::clamp(top, 0, std::max(0, screenHeight - static_cast<int>(size.cy)))};
}

void DrawCheckMark(HDC dc, const RECT& item, COLORREF ink) {
    static const char* const kTick[] = {"......1", ".....11", "1...111", "11.111.",
                                        "11111..", ".111...", "..1...."};
    int x0 = item.left + (kCheckColumn - 7) / 2, y0 = item.top + (kItemHeight - 7) / 2;
    HBRUSH brush = CreateSolidBrush(ink);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (kTick[y][x] == '1') {
                RECT dot{x0 + x, y0 + y, x0 + x + 1, y0 + y + 1};
                FillRect(dc, &dot, brush);
            }
    DeleteObject(brush);
}

void DrawPopupArrow(HDC dc, const RECT& item, COLORREF ink) {
    HBRUSH brush = CreateSolidBrush(ink);
    int x = item.right - kArrowColumn / 2 - 2, cy = (item.top + item.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        RECT column{x + i, cy - 3 + i, x + i + 1, cy + 4 - i};
        FillRect(dc, &column, brush);
    }
    DeleteObject(brush);
}

void DrawItem(HDC dc, const MenuItem& item, RECT r, bool highlighted) {
    if (item.flags & MF_SEPARATOR) {
        RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    FillRect(dc, &r, GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_MENU));
    COLORREF ink = GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (grayed) ink = GetSysColor(COLOR_GRAYTEXT);
    RECT text{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    if (grayed && !highlighted) {
        // Embossed: the highlight one pixel down and right, the grey text over it.
        RECT shadow = text;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawText(dc, item.text.c_str(), -1, &shadow, format);
        ink = GetSysColor(COLOR_BTNSHADOW);
    }
    SetTextColor(dc, ink);
    DrawText(dc, item.text.c_str(), -1, &text, format);
    if (item.flags & MF_CHECKED) DrawCheckMark(dc, r, ink);
    if (item.flags & MF_POPUP) DrawPopupArrow(dc, r, ink);
}

void Paint(HWND hwnd, const Level& t) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    for (std::size_t i = 0; i < t.items.size(); ++i)
        DrawItem(dc, t.items[i], t.rects[i], static_cast<int>(i) == t.highlighted);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

int ItemAt(const Level& t, POINT p) {
    for (std::size_t i = 0; i < t.rects.size(); ++i)
        if (PtInRect(&t.rects[i], p)) return static_cast<int>(i);
    return -1;
}

void Highlight(Level& level, int index) {
    if (index == level.highlighted) return;
    level.highlighted = index;
    InvalidateRect(level.window, nullptr, TRUE);
}

void End(Tracking& t, UINT chosen) {
    t.ended = true;
    t.chosen = chosen;
}

// Closes the menus of the cascade below DEPTH.
void CloseBelow(Tracking& t, std::size_t depth) {
    while (t.levels.size() > depth + 1) {
        if (IsWindow(t.levels.back()->window)) DestroyWindow(t.levels.back()->window);
        t.levels.pop_back();
    }
}

bool OpenLevel(Tracking& t, const std::vector<MenuItem>& items, POINT at, UINT flags);

// Opens the menu of LEVEL's pop-up item INDEX beside it, closing any deeper one first; with
// FIRST, its first item is highlighted (the keyboard's way in).
void OpenCascade(Tracking& t, Level& level, int index, bool first) {
    const MenuItem& item = level.items[static_cast<std::size_t>(index)];
    std::size_t depth = DepthOf(t, level);
    if (!(item.flags & MF_POPUP) || Grayed(item)) return;
    if (t.levels.size() > depth + 1) {
        if (t.levels[depth + 1]->highlighted < 0 && first) {
            Level& open = *t.levels[depth + 1];
            for (std::size_t i = 0; i < open.items.size(); ++i)
                if (!(open.items[i].flags & MF_SEPARATOR)) {
                    Highlight(open, static_cast<int>(i));
                    break;
                }
        }
        return;
    }
    if (!(t.flags & TPM_NONOTIFY))
        SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.popup), index);
    auto contents = FindMenu(item.popup);
    if (!contents) return;
    RECT r = level.rects[static_cast<std::size_t>(index)];
    MapWindowPoints(level.window, nullptr, reinterpret_cast<LPPOINT>(&r), 2);
    if (!OpenLevel(t, contents->items, POINT{r.right + kFrame, r.top - kFrame}, TPM_LEFTALIGN))
        return;
    if (first)
        for (std::size_t i = 0; i < t.levels.back()->items.size(); ++i)
            if (!(t.levels.back()->items[i].flags & MF_SEPARATOR)) {
                Highlight(*t.levels.back(), static_cast<int>(i));
                break;
            }
}

// The mouse over an item: it is highlighted, a cascade opened from elsewhere in its menu closes,
// and a pop-up item's own opens.
void OnMouseMove(Tracking& t, Level& level, LPARAM lParam) {
    int index = ItemAt(level, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (index < 0) return;
    if (level.items[static_cast<std::size_t>(index)].flags & MF_SEPARATOR) index = -1;
    std::size_t depth = DepthOf(t, level);
    if (index != level.highlighted) CloseBelow(t, depth);
    Highlight(level, index);
    if (index >= 0) OpenCascade(t, level, index, false);
}

void OnButtonDown(Tracking& t, Level& level, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client{};
    GetClientRect(level.window, &client);
    if (!PtInRect(&client, p)) {
        End(t, 0);
        return;
    }
    OnMouseMove(t, level, lParam);
}

void OnButtonUp(Tracking& t, Level& level, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int index = ItemAt(level, p);
    if (index < 0) return;
    const MenuItem& item = level.items[static_cast<std::size_t>(index)];
    if (Choosable(item)) End(t, item.id);
    if (item.flags & MF_POPUP) OpenCascade(t, level, index, false);
}

// The next item the keyboard can land on, from the highlighted one in STEP's direction.
int NextSelectable(const Level& t, int step) {
    int count = static_cast<int>(t.items.size());
    int index = t.highlighted;
    for (int tries = 0; tries < count; ++tries) {
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (!(t.items[static_cast<std::size_t>(index)].flags & MF_SEPARATOR)) return index;
    }
    return t.highlighted;
}

// The item whose mnemonic (the letter after its &) is KEY, or -1.
int ItemOfMnemonic(const Level& level, WPARAM key) {
    for (std::size_t i = 0; i < level.items.size(); ++i) {
        const std::string& text = level.items[i].text;
        for (std::size_t at = text.find('&'); at != std::string::npos && at + 1 < text.size();
             at = text.find('&', at + 2)) {
            if (text[at + 1] == '&') continue;
            if (std::toupper(static_cast<unsigned char>(text[at + 1])) == static_cast<int>(key))
                return static_cast<int>(i);
            break;
        }
    }
    return -1;
}

// Enter on an item, or its mnemonic: a command is chosen, a pop-up item's menu opens.
void Activate(Tracking& t, Level& level, int index) {
    if (index < 0) return;
    Highlight(level, index);
    const MenuItem& item = level.items[static_cast<std::size_t>(index)];
    if (Choosable(item)) End(t, item.id);
    if (item.flags & MF_POPUP) OpenCascade(t, level, index, true);
}

// The keys go to the deepest open menu.
void OnKey(Tracking& t, WPARAM key) {
    if (t.levels.empty()) return;
    Level& level = *t.levels.back();
    std::size_t depth = t.levels.size() - 1;
    switch (key) {
        case VK_ESCAPE:
            if (depth == 0)
                End(t, 0);
            else
                CloseBelow(t, depth - 1);
            break;
        case VK_LEFT:
            if (depth > 0) {
                CloseBelow(t, depth - 1);
            } else if (t.barStep) {  // to the bar's item on the left
                *t.barStep = -1;
                End(t, 0);
            }
            break;
        case VK_RIGHT:
            if (level.highlighted >= 0 &&
                (level.items[static_cast<std::size_t>(level.highlighted)].flags & MF_POPUP)) {
                OpenCascade(t, level, level.highlighted, true);
            } else if (t.barStep) {  // to the bar's item on the right
                *t.barStep = 1;
                End(t, 0);
            }
            break;
        case VK_UP:
        case VK_DOWN:
            Highlight(level, NextSelectable(level, key == VK_DOWN ? 1 : -1));
            break;
        case VK_RETURN:
            Activate(t, level, level.highlighted);
            break;
        default:
            if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
                Activate(t, level, ItemOfMnemonic(level, key));
            break;
    }
}

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Level* level = LevelOf(hwnd);
    if (!level) return DefWindowProc(hwnd, message, wParam, lParam);
    Tracking* t = t_tracking;
    switch (message) {
        case WM_PAINT:
            Paint(hwnd, *level);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE:
            OnMouseMove(*t, *level, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            OnButtonDown(*t, *level, lParam);
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(*t, *level, lParam);
            return 0;
        case WM_RBUTTONUP:
            if (t->flags & TPM_RIGHTBUTTON) OnButtonUp(*t, *level, lParam);
            return 0;
        case WM_KEYDOWN:
            OnKey(*t, wParam);
            return 0;
        case WM_CANCELMODE:
        case WM_CLOSE:
            End(*t, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) End(*t, 0);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

const bool kMenuClass = AddSystemClassProvider([] {
    WNDCLASS wc{};
    wc.lpfnWndProc = MenuWindowProc;
    wc.lpszClassName = MENU_WINDOW_CLASS;
    RegisterClass(&wc);
});

bool IsMouseButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK;
}

// While the menu is open it takes the thread's keyboard, and a button pressed on another window
// of the thread closes it (that press goes no further). True when the message was taken.
bool TakeForMenu(Tracking& t, const MSG& msg) {
    if (LevelOf(msg.hwnd)) return false;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        OnKey(t, msg.wParam);
        return true;
    }
    if (msg.message == WM_KEYUP || msg.message == WM_CHAR || msg.message == WM_SYSCHAR) return true;
    if (msg.hwnd && IsMouseButtonDown(msg.message)) {
        End(t, 0);
        return true;
    }
    return false;
}

void RunMenuLoop(Tracking& t) {
    MSG msg{};
    while (!t.ended) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the application's loop ends too
            break;
        }
        if (TakeForMenu(t, msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (!IsWindow(t.owner) || t.levels.empty() || !IsWindow(t.levels.front()->window)) break;
    }
}

// Opens one menu of the cascade at AT (aligned as FLAGS say), as a top-level window of the
// machine's desktop.
bool OpenLevel(Tracking& t, const std::vector<MenuItem>& items, POINT at, UINT flags) {
    auto level = std::make_unique<Level>();
    level->items = items;
    SIZE client = LayOut(*level);
    SIZE outer{client.cx + 2 * kFrame, client.cy + 2 * kFrame};
    POINT place = Place(at.x, at.y, outer, flags);
    Level* made = level.get();
    t.levels.push_back(std::move(level));
    made->window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, MENU_WINDOW_CLASS, "",
                                  WS_POPUP | WS_DLGFRAME, place.x, place.y, outer.cx, outer.cy,
                                  t.owner, nullptr, nullptr, nullptr);
    if (!made->window) {
        t.levels.pop_back();
        return false;
    }
    ShowWindow(made->window, SW_SHOWNOACTIVATE);
    return true;
}

}  // namespace

bool IsTrackedMenuWindow(HWND hwnd) {
    return LevelOf(hwnd) != nullptr;
}

nlohmann::json TrackedMenuItems(HWND hwnd) {
    nlohmann::json items = nlohmann::json::array();
    Level* t = LevelOf(hwnd);
    if (!t) return items;
    for (std::size_t i = 0; i < t->items.size(); ++i) {
        const MenuItem& item = t->items[i];
        RECT r = t->rects[i];
        MapWindowPoints(hwnd, nullptr, reinterpret_cast<LPPOINT>(&r), 2);
        nlohmann::json node = {
            {"id", IsCommand(item) ? static_cast<long long>(item.id) : 0},
            {"text", Cp1252ToUtf8(TextWithoutMarks(item.text))},
            {"rect", {r.left, r.top, r.right, r.bottom}},
            {"separator", (item.flags & MF_SEPARATOR) != 0},
            {"popup", (item.flags & MF_POPUP) != 0},
            {"grayed", (item.flags & (MF_GRAYED | MF_DISABLED)) != 0},
            {"checked", (item.flags & MF_CHECKED) != 0},
            {"highlighted", static_cast<int>(i) == t->highlighted},
        };
        items.push_back(node);
    }
    return items;
}

std::optional<MenuItemSpot> TrackedMenuItemSpot(HWND hwnd, std::optional<int> id,
                                                const std::string& text) {
    Level* t = LevelOf(hwnd);
    if (!t) return std::nullopt;
    std::string wanted = Utf8ToCp1252(text);
    for (std::size_t i = 0; i < t->items.size(); ++i) {
        const MenuItem& item = t->items[i];
        if (item.flags & MF_SEPARATOR) continue;
        if ((item.flags & MF_POPUP) && id) continue;  // a pop-up item has no command
        bool named = id ? item.id == static_cast<UINT>(*id) : TextWithoutMarks(item.text) == wanted;
        if (!named) continue;
        const RECT& r = t->rects[i];
        return MenuItemSpot{POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, !Grayed(item)};
    }
    return std::nullopt;
}

void CancelOpenMenus(HWND except) {
    auto windows = desktop::TopLevelWindows();
    // The menus of a cascade belong together: a click in one does not close the others.
    DWORD cascade = 0;
    for (const auto& w : windows)
        if (w.hwnd == except && w.className == MENU_WINDOW_CLASS) cascade = w.tid;
    for (const auto& w : windows)
        if (w.hwnd != except && w.className == MENU_WINDOW_CLASS && (!cascade || w.tid != cascade))
            PostMessage(w.hwnd, WM_CANCELMODE, 0, 0);
}

}  // namespace nrv

namespace nrv {
namespace {

BOOL Track(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, int* barStep) {
    if (!nrv::FindMenu(hMenu)) return FALSE;
    auto owner = nrv::FindWindowRecord(hWnd);
    if (!owner || owner->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (nrv::t_tracking) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    if (!(uFlags & TPM_NONOTIFY))
        SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
    auto contents = nrv::FindMenu(hMenu);  // the owner may have changed it, or destroyed it
    if (!contents) return FALSE;
    nrv::Tracking tracking;
    tracking.owner = hWnd;
    tracking.flags = uFlags;
    tracking.barStep = barStep;
    nrv::t_tracking = &tracking;
    if (!nrv::OpenLevel(tracking, contents->items, POINT{x, y}, uFlags)) {
        nrv::t_tracking = nullptr;
        return FALSE;
    }
    nrv::RunMenuLoop(tracking);
    nrv::CloseBelow(tracking, 0);
    if (!tracking.levels.empty() && IsWindow(tracking.levels.front()->window))
        DestroyWindow(tracking.levels.front()->window);
    nrv::t_tracking = nullptr;
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(tracking.chosen);
    if (tracking.chosen && IsWindow(hWnd))
        PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(tracking.chosen, 0), 0);
    return TRUE;
}

}  // namespace

int TrackBarPopup(HMENU menu, POINT at, HWND owner) {
    int step = 0;
    Track(menu, TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, owner, &step);
    return step;
}

}  // namespace nrv

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return nrv::Track(hMenu, uFlags, x, y, hWnd, nullptr);
}
