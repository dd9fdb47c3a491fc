// Where the taskbar shows the notification area's icons, and the mouse messages it posts to an
// icon's owner for a gesture: shared by `nrvmachine tray` and the display's tray.
#pragma once

#include <string>
#include <vector>

#include "platform/include/wintypes.h"
#include "platform/machine/notification_area.h"

namespace nrvtool {

struct PlacedIcon {
    nrv::tray::NotifyIcon icon;
    POINT middle;  // on the screen
    RECT place;    // where a click reaches it
};

// Every icon at its place on the taskbar (taskbar.h): its notification area at the right end
// shows the icons in the order they were added, the last nearest the clock.
std::vector<PlacedIcon> PlacedIcons();

// Posts each mouse message to the icon's owner as its callback message, as the taskbar does;
// false when the owner's window is gone.
bool PostToIcon(const nrv::tray::NotifyIcon& icon, const std::vector<LPARAM>& mouseMessages);

// The mouse over an icon as the taskbar reports it, "move", "click", "dblclick" or "rclick": the
// cursor moves over it, a press closes the open menus, and the icon's owner gets the messages.
// The problem, empty when none.
std::string PlayGesture(const PlacedIcon& placed, const std::string& gesture);

}  // namespace nrvtool
