/*
 * Finds the middle of each icon in the taskbar's layout and plays a mouse gesture over one by
 * posting messages to its owner window. A caller picks an entry from the placed icons and hands it
 * back for the gesture. Nothing is kept between calls, so such an entry is a snapshot and its
 * window may have closed since; a failed post reveals that.
 */
#include "tools/nrvmachine/tray_places.h"

#include "platform/include/menus.h"
#include "platform/include/user_messages.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/controls/popup_menu.h"
#include "platform/user32/remote/taskbar.h"

namespace nrvtool {

std::vector<PlacedIcon> PlacedIcons() {
    std::vector<PlacedIcon> placed;
    for (const auto& icon : nrv::LayOutTaskbar().icons)
        placed.push_back(
            {icon.icon,
             POINT{(icon.rect.left + icon.rect.right) / 2, (icon.rect.top + icon.rect.bottom) / 2},
             icon.place});
    return placed;
}

bool PostToIcon(const nrv::tray::NotifyIcon& icon, const std::vector<LPARAM>& mouseMessages) {
    // Stops at the first failure; messages posted before it stay posted.
    for (LPARAM m : mouseMessages)
        if (!PostMessage(icon.owner, icon.callbackMessage, icon.id, m)) return false;
    return true;
}

std::string PlayGesture(const PlacedIcon& placed, const std::string& gesture) {
    if (placed.icon.callbackMessage == 0) return "the icon asks for no mouse messages";
    // The right click is the default, replaced below for the other three words.
    std::vector<LPARAM> messages = {WM_RBUTTONDOWN, WM_RBUTTONUP};
    if (gesture == "move") messages = {WM_MOUSEMOVE};
    if (gesture == "click") messages = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    if (gesture == "dblclick")
        messages = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    SetCursorPos(placed.middle.x, placed.middle.y);
    if (gesture != "move") nrv::CancelOpenMenus(nullptr);
    return PostToIcon(placed.icon, messages) ? "" : "the icon's window is gone";
}

}  // namespace nrvtool
