/*
 * Works out where the parts of the taskbar lie, paints them, and finds what lies under a point.
 * LayOutTaskbar takes a snapshot of the windows, icons and clock; drawing and hit testing both
 * work from that snapshot, so a click matches the picture when both are given the same layout.
 * ActivateFromTaskbar instead reads the windows again, as they may have changed since the layout
 * was made.
 */
#include "platform/user32/remote/taskbar.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/base/error_mapping.h"
#include "platform/gdi32/device_context.h"
#include "platform/gdi32/drawing.h"
#include "platform/include/machine_time.h"
#include "platform/include/menus.h"
#include "platform/include/resources.h"
#include "platform/include/user_windows.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/desktop_db.h"
#include "platform/user32/painting/icons.h"

namespace nrv {
namespace {

// The era's metrics, in pixels of the 800 x 600 screen.
constexpr int kItemTop = 3;  // the buttons and the notification area, from the bar's top
// With 3 pixels above, 22 leaves 3 below in the bar's 28.
constexpr int kItemHeight = 22;
constexpr int kEdgeGap = 2;  // from the screen's left and right edges
constexpr int kItemGap = 3;  // between the Start button, the window buttons and the tray
constexpr int kButtonWidest = 160;
constexpr int kIconSize = 16;
// A 16-pixel picture in a pitch of 20 has 2 pixels free on each side.
constexpr int kIconPitch = 20;
constexpr int kTrayPadding = 3;   // inside the notification area's sunken edge
constexpr int kClockPadding = 6;  // each side of the clock's text

const char* kStartText = "Iniciar";

// Each font is made at the first call and shared from then on, so callers must not delete it. The
// negative height asks for 11-pixel characters, not an 11-pixel line.
HFONT TaskbarFont(bool bold) {
    static HFONT normal =
        CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    static HFONT heavy =
        CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    return bold ? heavy : normal;
}

// Measures with the same fonts DrawLabel draws with; the two must stay in step or text will no
// longer fit the places laid out for it.
int TextWidth(const std::string& text, bool bold) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, TaskbarFont(bold));
    SIZE size{};
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    DeleteDC(dc);
    return size.cx;
}

// The remainders keep both numbers to two digits, so the text is five characters and fits the
// buffer with its terminator.
std::string ClockText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[8];
    std::snprintf(text, sizeof text, "%02u:%02u", now.wHour % 24u, now.wMinute % 60u);
    return text;
}

// The window whose button is pressed: the foreground window, or the shown window that owns it.
HWND PressedWindow(const std::vector<desktop::TopLevelWindow>& all) {
    std::map<HWND, const desktop::TopLevelWindow*> byHandle;
    for (const auto& w : all) byHandle[w.hwnd] = &w;
    HWND w = desktop::Foreground();
    if (!byHandle.count(w) || !byHandle[w]->visible) return nullptr;
    // Climbs from owned window to owner while the owner is listed and shown. With a message box
    // owned by a dialog owned by a main window, all shown, the main window's button is the pressed
    // one.
    while (byHandle[w]->owner && byHandle.count(byHandle[w]->owner) &&
           byHandle[byHandle[w]->owner]->visible)
        w = byHandle[w]->owner;
    return w;
}

bool HasButton(const desktop::TopLevelWindow& w,
               const std::map<HWND, const desktop::TopLevelWindow*>& byHandle) {
    if (!w.visible || !w.caption || w.className == MENU_WINDOW_CLASS) return false;
    auto owner = byHandle.find(w.owner);
    // An owner missing from the list, or no owner at all, leaves the window its own button.
    return owner == byHandle.end() || !owner->second->visible;
}

// Paints a picture into RECT, scaled to it.
void PaintScaled(ImageSurface& screen, ImageSurface& picture, const RECT& rect) {
    // The last two values are scale factors: a 32 x 32 picture in a 16 x 16 rectangle gets 0.5
    // each way.
    draw::Drawing().DrawScaled(
        screen.View(), picture.View(),
        draw::Placement{static_cast<double>(rect.left), static_cast<double>(rect.top),
                        static_cast<double>(rect.right - rect.left) / picture.Width(),
                        static_cast<double>(rect.bottom - rect.top) / picture.Height()});
}

// The transparent background keeps the button's face or dither visible behind the letters, and
// DT_NOPREFIX draws an ampersand in a title as it stands.
void DrawLabel(HDC dc, const std::string& text, RECT rect, bool bold, UINT format) {
    SelectObject(dc, TaskbarFont(bold));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, text.data(), static_cast<int>(text.size()), &rect,
             format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

// Places the Start button from the left and the notification area from the right, then shares the
// room between them among the window buttons. The order matters: the buttons need both edges.
TaskbarLayout LayOutTaskbar() {
    TaskbarLayout t;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    t.bar = RECT{0, height - kTaskbarHeight, width, height};
    int top = t.bar.top + kItemTop, bottom = top + kItemHeight;
    // The 12 spare pixels are 4 around the logo, as DrawTaskbar starts the label 20 from the left,
    // and 8 after the text.
    int startWidth = kIconSize + TextWidth(kStartText, true) + 12;
    t.start = RECT{kEdgeGap, top, kEdgeGap + startWidth, bottom};

    std::vector<desktop::TopLevelWindow> windows;
    std::vector<tray::NotifyIcon> icons;
    // The result is not looked at: a list that could not be read stays empty, and the bar is laid
    // out without those items.
    ApiCall(ApiFamily::Other, [&] {
        windows = desktop::TopLevelWindows();
        icons = tray::Icons();
    });
    t.clockText = ClockText();
    int clockWidth = TextWidth(t.clockText, false) + 2 * kClockPadding;
    // Two icons and a clock text 30 pixels wide give 6 + 40 + 42 = 88, so on an 800-pixel screen
    // the area runs from 710 to 798.
    int trayWidth = 2 * kTrayPadding + static_cast<int>(icons.size()) * kIconPitch + clockWidth;
    t.tray = RECT{width - kEdgeGap - trayWidth, top, width - kEdgeGap, bottom};
    int x = t.tray.left + kTrayPadding;
    int iconTop = top + (kItemHeight - kIconSize) / 2;
    // The places adjoin without gaps, while the pictures are centred in them. In the example the
    // first place is 713 to 733 and its picture 715 to 731.
    for (const auto& icon : icons) {
        int left = x + (kIconPitch - kIconSize) / 2;
        t.icons.push_back({icon, RECT{left, iconTop, left + kIconSize, iconTop + kIconSize},
                           RECT{x, top, x + kIconPitch, bottom}});
        x += kIconPitch;
    }
    t.clock = RECT{x, top, t.tray.right - kTrayPadding, bottom};

    std::map<HWND, const desktop::TopLevelWindow*> byHandle;
    // The map and the list of shown windows point into the vector, which must not change until the
    // buttons are made.
    for (const auto& w : windows) byHandle[w.hwnd] = &w;
    HWND pressed = PressedWindow(windows);
    std::vector<const desktop::TopLevelWindow*> shown;
    for (const auto& w : windows)
        if (HasButton(w, byHandle)) shown.push_back(&w);
    // In the order they were made: handles are drawn from one counter.
    std::sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) {
        return reinterpret_cast<std::uintptr_t>(a->hwnd) <
               reinterpret_cast<std::uintptr_t>(b->hwnd);
    });
    int left = t.start.right + kItemGap, room = t.tray.left - kItemGap - left;
    if (!shown.empty()) {
        int n = static_cast<int>(shown.size());
        // Takes the gaps off first, then divides. In a room of 634 pixels three buttons could have
        // 209 each and are held to 160, while six get (634 - 15) / 6 = 103.
        int each = std::min(kButtonWidest, (room - (n - 1) * kItemGap) / n);
        for (const auto* w : shown) {
            t.buttons.push_back(
                {w->hwnd, w->title, RECT{left, top, left + each, bottom}, w->hwnd == pressed});
            left += each + kItemGap;
        }
    }
    return t;
}

void DrawTaskbar(ImageSurface& screen, const TaskbarLayout& t) {
    // The empty deleter lends the caller's surface to the context without owning it, so the
    // context has to be removed before this function returns.
    std::shared_ptr<ImageSurface> target(&screen, [](ImageSurface*) {});
    RECT all{0, 0, screen.Width(), screen.Height()};
    HDC hdc = gdi::AddDeviceContext(OBJ_MEMDC, nullptr, target, all);
    auto dc = gdi::FindDeviceContext(hdc);
    // The bar: the button face, with the raised edge along its top.
    gdi::FillDeviceRect(*dc, t.bar, GetSysColor(COLOR_BTNFACE));
    // The highlight is the bar's second row of pixels; the first keeps the button face.
    gdi::FillDeviceRect(*dc, RECT{t.bar.left, t.bar.top + 1, t.bar.right, t.bar.top + 2},
                        GetSysColor(COLOR_BTNHIGHLIGHT));

    RECT start = t.start;
    DrawEdge(hdc, &start, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    if (auto logo = IconImage(LoadIcon(nullptr, IDI_APPLICATION))) {
        int iconTop = start.top + (kItemHeight - kIconSize) / 2;
        PaintScaled(screen, *logo,
                    RECT{start.left + 3, iconTop, start.left + 3 + kIconSize, iconTop + kIconSize});
    }
    DrawLabel(hdc, kStartText,
              RECT{start.left + 4 + kIconSize, start.top, start.right, start.bottom}, true,
              DT_LEFT);

    for (const TaskbarButton& b : t.buttons) {
        RECT r = b.rect;
        if (b.pressed) {
            // The dither replaces the plain face, so the sunken edge is drawn without BF_MIDDLE,
            // which would paint over it.
            gdi::DitherDeviceRect(*dc, r, GetSysColor(COLOR_BTNFACE),
                                  GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT);
        } else {
            DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        }
        // A pressed button's label moves one pixel right and down, but its right limit stays, so a
        // long title is cut at the same place.
        int shift = b.pressed ? 1 : 0;
        DrawLabel(hdc, b.title,
                  RECT{r.left + 5 + shift, r.top + shift, r.right - 4, r.bottom + shift}, b.pressed,
                  DT_LEFT | DT_END_ELLIPSIS);
    }

    RECT tray = t.tray;
    DrawEdge(hdc, &tray, BDR_SUNKENOUTER, BF_RECT);
    // Pictures are read from their files at each drawing. An icon whose picture cannot be read
    // leaves its place blank, yet TaskbarIconAt still finds it there.
    for (const TaskbarIcon& icon : t.icons)
        if (auto picture =
                ImageSurface::ReadPam(tray::IconPictureFile(icon.icon.owner, icon.icon.id)))
            PaintScaled(screen, *picture, icon.rect);
    DrawLabel(hdc, t.clockText, t.clock, false, DT_CENTER);
    gdi::RemoveDeviceContext(hdc);
}

// Tests the whole place, not just the picture. PtInRect leaves out the right and bottom edges, so
// adjoining places never both match. The pointer returned leads into the layout and lasts no
// longer than it.
const TaskbarIcon* TaskbarIconAt(const TaskbarLayout& layout, POINT at) {
    for (const TaskbarIcon& icon : layout.icons)
        if (PtInRect(&icon.place, at)) return &icon;
    return nullptr;
}

// A point in the gap between two buttons reaches neither. The pointer leads into the layout here
// too.
const TaskbarButton* TaskbarButtonAt(const TaskbarLayout& layout, POINT at) {
    for (const TaskbarButton& b : layout.buttons)
        if (PtInRect(&b.rect, at)) return &b;
    return nullptr;
}

bool ActivateFromTaskbar(HWND window) {
    std::vector<desktop::TopLevelWindow> all;
    if (!ApiCall(ApiFamily::Other, [&] { all = desktop::TopLevelWindows(); })) return false;
    auto self =
        std::find_if(all.begin(), all.end(), [&](const auto& w) { return w.hwnd == window; });
    if (self == all.end()) return false;
    // A disabled window gives way to the window it owns that takes its input.
    HWND target = window;
    // A disabled window for which no such window is found stays the target itself.
    if (const auto* modal = self->disabled ? desktop::TakingInputFor(window, all) : nullptr)
        target = modal->hwnd;
    return SetForegroundWindow(target) != FALSE;
}

}  // namespace nrv
