// The display's tray: each icon of the machine's notification area docked in the person's system
// tray as an XEmbed client, or, while no tray manager runs, in a small window of its own.
#include <algorithm>
#include <filesystem>

#include "platform/base/codepage.h"
#include "platform/include/menus.h"
#include "platform/include/user_messages.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/controls/popup_menu.h"
#include "tools/nrvmachine/display_views.h"
#include "tools/nrvmachine/tray_places.h"

namespace nrvtool {
namespace {

using nrv::x11::Area;
using nrv::x11::Event;
using IconKey = std::pair<HWND, UINT>;

constexpr int kIconSize = 22;  // a docked icon's window until its tray gives it a size
constexpr int kFallbackPitch = 20;
constexpr int kFallbackHeight = 24;

struct Picture {
    std::unique_ptr<nrv::ImageSurface> image;
    std::filesystem::file_time_type stamp{};
};

class TrayView : public DisplayView {
public:
    explicit TrayView(nrv::x11::Connection& x) : x_(x) {}

    void Refresh() override {
        std::vector<IconKey> present;
        for (const PlacedIcon& placed : PlacedIcons()) {
            const auto& icon = placed.icon;
            IconKey key{icon.owner, icon.id};
            present.push_back(key);
            icons_[key] = icon;
            bool changed = LoadPicture(key);
            if (auto it = docked_.find(key); it != docked_.end()) {
                if (changed) DrawIcon(it->second, key);
            } else if (std::find(fallback_.begin(), fallback_.end(), key) == fallback_.end()) {
                Dock(key);
            }
        }
        for (auto it = docked_.begin(); it != docked_.end();) {
            if (std::find(present.begin(), present.end(), it->first) != present.end()) {
                ++it;
                continue;
            }
            x_.Destroy(it->second.window);
            it = docked_.erase(it);
        }
        std::erase_if(fallback_, [&](const IconKey& k) {
            return std::find(present.begin(), present.end(), k) == present.end();
        });
        std::erase_if(pictures_, [&](const auto& p) {
            return std::find(present.begin(), present.end(), p.first) == present.end();
        });
        ShowFallback();
    }

    void Handle(const Event& e) override {
        if (e.kind == Event::Kind::TrayAppeared) {
            // A tray manager started: the icons waiting in the window of their own go there.
            auto waiting = std::move(fallback_);
            fallback_.clear();
            for (const IconKey& key : waiting) Dock(key);
            ShowFallback();
            return;
        }
        if (fallbackWindow_ && e.window == fallbackWindow_) {
            if (e.kind == Event::Kind::Exposed) DrawFallback();
            std::size_t index = static_cast<std::size_t>(std::max(e.x - 2, 0) / kFallbackPitch);
            if (e.kind == Event::Kind::Pointer && index < fallback_.size())
                Pointer(fallback_[index], e);
            return;
        }
        for (auto& [key, docked] : docked_) {
            if (docked.window != e.window) continue;
            if (e.kind == Event::Kind::Resized) {
                docked.size = Area{0, 0, e.area.width, e.area.height};
                DrawIcon(docked, key);
            }
            if (e.kind == Event::Kind::Exposed) DrawIcon(docked, key);
            if (e.kind == Event::Kind::Pointer) Pointer(key, e);
            return;
        }
    }

private:
    struct Docked {
        nrv::x11::WindowId window = 0;
        Area size{0, 0, kIconSize, kIconSize};
    };

    // True when the owner left a new picture of its icon.
    bool LoadPicture(const IconKey& key) {
        auto file = nrv::tray::IconPictureFile(key.first, key.second);
        std::error_code ec;
        auto stamp = std::filesystem::last_write_time(file, ec);
        if (ec) return false;
        Picture& p = pictures_[key];
        if (p.image && p.stamp == stamp) return false;
        p.image = nrv::ImageSurface::ReadPam(file);
        p.stamp = stamp;
        return true;
    }

    void Dock(const IconKey& key) {
        nrv::x11::WindowOptions o;
        o.area = Area{0, 0, kIconSize, kIconSize};
        o.title = nrv::Cp1252ToUtf8(icons_[key].tip);
        auto window = x_.Create(o);
        if (!x_.DockTrayIcon(window)) {
            x_.Destroy(window);
            fallback_.push_back(key);
            return;
        }
        docked_[key] = Docked{window, o.area};
    }

    // The icon's picture, as large as the place allows and in its middle, on the button face.
    void PaintIcon(nrv::ImageSurface& target, const IconKey& key, Area place) {
        auto it = pictures_.find(key);
        if (it == pictures_.end() || !it->second.image) return;
        nrv::ImageSurface& picture = *it->second.image;
        double side = std::min(place.width, place.height);
        double scale = std::min(side / picture.Width(), side / picture.Height());
        nrv::draw::Drawing().DrawScaled(
            target.View(), picture.View(),
            nrv::draw::Placement{place.x + (place.width - picture.Width() * scale) / 2,
                                 place.y + (place.height - picture.Height() * scale) / 2, scale,
                                 scale});
    }

    void DrawIcon(Docked& docked, const IconKey& key) {
        nrv::ImageSurface image(docked.size.width, docked.size.height);
        image.Fill(RECT{0, 0, image.Width(), image.Height()}, GetSysColor(COLOR_BTNFACE));
        PaintIcon(image, key, docked.size);
        x_.Draw(docked.window, image, docked.size);
    }

    void ShowFallback() {
        if (fallback_.empty()) {
            if (fallbackWindow_) x_.Destroy(fallbackWindow_);
            fallbackWindow_ = 0;
            return;
        }
        Area area{0, 0, static_cast<int>(fallback_.size()) * kFallbackPitch + 4, kFallbackHeight};
        if (!fallbackWindow_) {
            nrv::x11::WindowOptions o;
            o.area = area;
            o.title = "nrvalert: notification area";
            fallbackWindow_ = x_.Create(o);
            x_.Map(fallbackWindow_);
        } else {
            x_.Configure(fallbackWindow_, area);
        }
        DrawFallback();
    }

    void DrawFallback() {
        Area all{0, 0, static_cast<int>(fallback_.size()) * kFallbackPitch + 4, kFallbackHeight};
        nrv::ImageSurface image(all.width, all.height);
        image.Fill(RECT{0, 0, all.width, all.height}, GetSysColor(COLOR_BTNFACE));
        for (std::size_t i = 0; i < fallback_.size(); ++i)
            PaintIcon(image, fallback_[i],
                      Area{2 + static_cast<int>(i) * kFallbackPitch + 2, 4, 16, 16});
        x_.Draw(fallbackWindow_, image, all);
    }

    // The mouse over an icon: the owner gets what the taskbar reports, the machine's cursor goes
    // where the person's pointer is (a menu the icon opens at the cursor opens there).
    void Pointer(const IconKey& key, const Event& e) {
        const auto& icon = icons_[key];
        if (icon.callbackMessage == 0) return;
        POINT at{std::clamp(e.rootX, 0, GetSystemMetrics(SM_CXSCREEN) - 1),
                 std::clamp(e.rootY, 0, GetSystemMetrics(SM_CYSCREEN) - 1)};
        auto p = PointerOf(e, at);
        SetCursorPos(at.x, at.y);
        if (p.kind == nrv::PointerKind::Down) nrv::CancelOpenMenus(nullptr);
        if (UINT message = clicks_.Message(p)) PostToIcon(icon, {static_cast<LPARAM>(message)});
    }

    nrv::x11::Connection& x_;
    std::map<IconKey, nrv::tray::NotifyIcon> icons_;
    std::map<IconKey, Picture> pictures_;
    std::map<IconKey, Docked> docked_;
    std::vector<IconKey> fallback_;
    nrv::x11::WindowId fallbackWindow_ = 0;
    IconClicks clicks_;
};

}  // namespace

std::unique_ptr<DisplayView> MakeTrayView(nrv::x11::Connection& x) {
    return std::make_unique<TrayView>(x);
}

}  // namespace nrvtool
