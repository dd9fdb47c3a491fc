#include "tools/nrvmachine/tray_places.h"

#include <cstdlib>

#include "platform/include/user_messages.h"
#include "platform/include/winuser_draw.h"

namespace nrvtool {
namespace {

constexpr int kTaskbarHeight = 28;
constexpr int kIconPitch = 20;
constexpr int kAreaMargin = 4;

}  // namespace

std::vector<PlacedIcon> PlacedIcons() {
    std::vector<PlacedIcon> placed;
    auto icons = nrv::tray::Icons();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        int fromRight = static_cast<int>(icons.size() - i);
        placed.push_back({icons[i], POINT{GetSystemMetrics(SM_CXSCREEN) - kAreaMargin -
                                              fromRight * kIconPitch + kIconPitch / 2,
                                          GetSystemMetrics(SM_CYSCREEN) - kTaskbarHeight / 2}});
    }
    return placed;
}

const PlacedIcon* IconAt(const std::vector<PlacedIcon>& icons, POINT at) {
    for (const PlacedIcon& p : icons)
        if (std::abs(at.x - p.middle.x) <= kIconPitch / 2 &&
            std::abs(at.y - p.middle.y) <= kTaskbarHeight / 2)
            return &p;
    return nullptr;
}

bool PostToIcon(const nrv::tray::NotifyIcon& icon, const std::vector<LPARAM>& mouseMessages) {
    for (LPARAM m : mouseMessages)
        if (!PostMessage(icon.owner, icon.callbackMessage, icon.id, m)) return false;
    return true;
}

}  // namespace nrvtool
