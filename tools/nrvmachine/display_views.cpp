#include "tools/nrvmachine/display_views.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/include/dialogs.h"
#include "platform/include/machine_time.h"
#include "platform/include/menus.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine_clock.h"
#include "platform/user32/controls/popup_menu.h"
#include "platform/user32/remote/taskbar.h"
#include "platform/user32/remote/window_requests.h"
#include "tools/nrvmachine/tray_places.h"

namespace nrvtool {

using nrv::x11::Area;
using nrv::x11::Event;

std::optional<Area> ChangedArea(nrv::ImageSurface* before, nrv::ImageSurface& after) {
    Area all{0, 0, after.Width(), after.Height()};
    if (!before || before->Width() != after.Width() || before->Height() != after.Height())
        return all;
    int top = -1, bottom = -1, left = after.Width(), right = -1;
    for (int y = 0; y < after.Height(); ++y) {
        const std::uint32_t* a = before->Row(y);
        const std::uint32_t* b = after.Row(y);
        if (std::equal(a, a + after.Width(), b)) continue;
        if (top < 0) top = y;
        bottom = y;
        int x0 = 0, x1 = after.Width() - 1;
        while (a[x0] == b[x0]) ++x0;
        while (a[x1] == b[x1]) --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    if (top < 0) return std::nullopt;
    return Area{left, top, right - left + 1, bottom - top + 1};
}

nrv::PointerEvent PointerOf(const Event& e, POINT at) {
    nrv::PointerEvent p;
    p.kind = e.motion == Event::Motion::Down    ? nrv::PointerKind::Down
             : e.motion == Event::Motion::Up    ? nrv::PointerKind::Up
             : e.motion == Event::Motion::Wheel ? nrv::PointerKind::Wheel
                                                : nrv::PointerKind::Move;
    p.button = e.button == 3   ? nrv::PointerButton::Right
               : e.button == 2 ? nrv::PointerButton::Middle
                               : nrv::PointerButton::Left;
    p.keys = static_cast<WORD>(e.keys);
    p.notches = static_cast<short>(e.notches);
    p.at = at;
    return p;
}

UINT IconClicks::Message(const nrv::PointerEvent& p) {
    if (p.kind == nrv::PointerKind::Move) return WM_MOUSEMOVE;
    if (p.kind == nrv::PointerKind::Wheel) return 0;
    UINT down = p.button == nrv::PointerButton::Right    ? WM_RBUTTONDOWN
                : p.button == nrv::PointerButton::Middle ? WM_MBUTTONDOWN
                                                         : WM_LBUTTONDOWN;
    if (p.kind == nrv::PointerKind::Up) return down + 1;
    DWORD now = GetTickCount();
    bool twice = last_ && last_->button == p.button && now - last_->time <= GetDoubleClickTime() &&
                 std::abs(last_->at.x - p.at.x) <= 2 && std::abs(last_->at.y - p.at.y) <= 2;
    if (twice)
        last_.reset();  // a third press starts anew
    else
        last_ = Press{p.button, now, p.at};
    return twice ? down + 2 : down;
}

std::optional<int> DisplayView::MillisecondsToNextMinute() const {
    constexpr std::int64_t kMinute = 60'000'000;
    std::int64_t now = nrv::MachineNowMicros();
    std::int64_t real = nrv::RealMicrosFor((now / kMinute + 1) * kMinute - now);
    if (real <= 0) return std::nullopt;
    return static_cast<int>(real / 1000) + 1;
}

namespace {

// The window the keys go to: the machine's foreground window when it is shown, else the top one.
HWND KeyTarget(const std::vector<nrv::PlacedWindow>& shown) {
    HWND foreground = nrv::desktop::Foreground();
    for (const auto& w : shown)
        if (w.hwnd == foreground) return foreground;
    return shown.empty() ? nullptr : shown.front().hwnd;
}

// While a button is held the pointer stays with the window it went down in, as X holds it.
class PointerRoute {
public:
    HWND Route(const nrv::PointerEvent& p, HWND under) {
        if (p.kind == nrv::PointerKind::Down && !held_) held_ = under;
        HWND target = held_ ? held_ : under;
        if (p.kind == nrv::PointerKind::Up && !(p.keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
            held_ = nullptr;
        return target;
    }

private:
    HWND held_ = nullptr;
};

class DesktopView : public DisplayView {
public:
    explicit DesktopView(nrv::x11::Connection& x) : x_(x) {
        nrv::x11::WindowOptions o;
        o.area = Area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        o.title = "nrvalert: " + x.Name();
        window_ = x_.Create(o);
        x_.Map(window_);
    }

    void Refresh() override {
        std::vector<nrv::PlacedWindow> placed;
        auto picture = nrv::CaptureDesktop(&placed);
        if (auto area = ChangedArea(shown_.get(), *picture)) x_.Draw(window_, *picture, *area);
        shown_ = std::move(picture);
        placed_ = std::move(placed);
    }

    void Handle(const Event& e) override {
        if (e.window != window_) return;
        switch (e.kind) {
            case Event::Kind::Exposed:
                if (shown_) x_.Draw(window_, *shown_, e.area);
                break;
            case Event::Kind::Pointer: {
                POINT at{e.x, e.y};
                auto p = PointerOf(e, at);
                HWND target = route_.Route(p, WindowAt(at));
                if (target)
                    nrv::PostPointer(target, p);
                else
                    TaskbarPointer(p);
                break;
            }
            case Event::Kind::Key:
                if (HWND target = KeyTarget(placed_))
                    nrv::PostKey(target, {e.virtualKey, e.down, e.character});
                break;
            default:
                break;
        }
    }

private:
    bool FollowsClock() const override { return true; }

    // The window under the point: the top-most ones lie over the taskbar, the others under it.
    HWND WindowAt(POINT at) const {
        RECT bar{0, GetSystemMetrics(SM_CYSCREEN) - nrv::kTaskbarHeight,
                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        for (const auto& w : placed_) {
            if (!w.topmost && PtInRect(&bar, at)) return nullptr;
            if (PtInRect(&w.rect, at)) return w.hwnd;
        }
        return nullptr;
    }

    // On the taskbar or the bare desktop: an icon's place gets the taskbar's notifications, a
    // window's button brings its window to the front; a press anywhere closes the open menus.
    void TaskbarPointer(const nrv::PointerEvent& p) {
        if (p.kind == nrv::PointerKind::Down) nrv::CancelOpenMenus(nullptr);
        auto layout = nrv::LayOutTaskbar();
        if (const auto* button = nrv::TaskbarButtonAt(layout, p.at)) {
            if (p.kind == nrv::PointerKind::Down && p.button == nrv::PointerButton::Left)
                nrv::ActivateFromTaskbar(button->window);
            return;
        }
        const auto* icon = nrv::TaskbarIconAt(layout, p.at);
        if (!icon || icon->icon.callbackMessage == 0) return;
        SetCursorPos(p.at.x, p.at.y);
        if (UINT message = taskbarClicks_.Message(p))
            PostToIcon(icon->icon, {static_cast<LPARAM>(message)});
    }

    nrv::x11::Connection& x_;
    nrv::x11::WindowId window_ = 0;
    std::unique_ptr<nrv::ImageSurface> shown_;
    std::vector<nrv::PlacedWindow> placed_;
    PointerRoute route_;
    IconClicks taskbarClicks_;
};

class RootlessView : public DisplayView {
public:
    explicit RootlessView(nrv::x11::Connection& x) : x_(x) {}

    void Refresh() override {
        std::vector<nrv::x11::WindowId> stacking;
        std::map<HWND, Shown> kept;
        for (const auto& w : nrv::desktop::TopLevelWindows()) {
            if (!w.visible) continue;
            auto captured = nrv::CaptureWindow(w.hwnd);
            if (!captured || !captured->image) continue;
            auto it = shown_.find(w.hwnd);
            Shown s = it != shown_.end() ? std::move(it->second) : Make(w, captured->rect);
            if (it != shown_.end()) shown_.erase(it);
            Update(s, w, *captured);
            stacking.push_back(s.window);
            kept.emplace(w.hwnd, std::move(s));
        }
        for (auto& [hwnd, s] : shown_) x_.Destroy(s.window);
        shown_ = std::move(kept);
        // Restacked only when the machine's order changed, so the person's other windows keep
        // their places; a window the machine brought to the top comes to the top of the screen.
        if (stacking != stacking_) {
            if (!stacking.empty() && (stacking_.empty() || stacking.front() != stacking_.front()))
                x_.Raise(stacking.front());
            x_.Restack(stacking);
            stacking_ = std::move(stacking);
        }
    }

    void Handle(const Event& e) override {
        auto it = std::find_if(shown_.begin(), shown_.end(),
                               [&](const auto& s) { return s.second.window == e.window; });
        if (it == shown_.end()) return;
        HWND hwnd = it->first;
        Shown& s = it->second;
        switch (e.kind) {
            case Event::Kind::Exposed:
                x_.Draw(s.window, *s.image, e.area);
                break;
            case Event::Kind::Pointer: {
                POINT at{s.rect.left + e.x, s.rect.top + e.y};
                auto p = PointerOf(e, at);
                nrv::PostPointer(route_.Route(p, hwnd), p);
                break;
            }
            case Event::Kind::Key:
                nrv::PostKey(hwnd, {e.virtualKey, e.down, e.character});
                break;
            case Event::Kind::Close:
                // The person's window manager closes it as the close box would.
                PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            default:
                break;
        }
    }

private:
    struct Shown {
        nrv::x11::WindowId window = 0;
        RECT rect{};
        std::unique_ptr<nrv::ImageSurface> image;
        std::string title;
        bool topmost = false;
    };

    static Area AreaOf(const RECT& r) {
        return Area{r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

    Shown Make(const nrv::desktop::TopLevelWindow& w, const RECT& rect) {
        nrv::x11::WindowOptions o;
        o.area = AreaOf(rect);
        o.title = nrv::Cp1252ToUtf8(w.title);
        o.overrideRedirect = w.className == MENU_WINDOW_CLASS;
        o.above = w.topmost;
        o.decorated = false;  // the machine draws its windows' frames and captions
        Shown s;
        s.window = x_.Create(o);
        s.rect = rect;
        s.title = o.title;
        s.topmost = w.topmost;
        x_.Map(s.window);
        return s;
    }

    void Update(Shown& s, const nrv::desktop::TopLevelWindow& w, nrv::CapturedWindow& captured) {
        if (!EqualRect(&s.rect, &captured.rect)) {
            s.rect = captured.rect;
            x_.Configure(s.window, AreaOf(s.rect));
        }
        std::string title = nrv::Cp1252ToUtf8(w.title);
        if (title != s.title) x_.SetTitle(s.window, s.title = title);
        if (w.topmost != s.topmost) x_.SetAbove(s.window, s.topmost = w.topmost);
        if (auto area = ChangedArea(s.image.get(), *captured.image))
            x_.Draw(s.window, *captured.image, *area);
        s.image = std::move(captured.image);
    }

    nrv::x11::Connection& x_;
    std::map<HWND, Shown> shown_;
    std::vector<nrv::x11::WindowId> stacking_;  // as last restacked, the top first
    PointerRoute route_;
};

}  // namespace

std::unique_ptr<DisplayView> MakeDesktopView(nrv::x11::Connection& x) {
    return std::make_unique<DesktopView>(x);
}

std::unique_ptr<DisplayView> MakeRootlessView(nrv::x11::Connection& x) {
    return std::make_unique<RootlessView>(x);
}

}  // namespace nrvtool
