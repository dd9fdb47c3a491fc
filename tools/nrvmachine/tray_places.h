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
};

// Every icon at its place: the taskbar lies along the bottom of the screen; its notification
// area at its right end shows the icons in the order they were added, the last at the right.
std::vector<PlacedIcon> PlacedIcons();
// The icon whose place holds the screen point, if any.
const PlacedIcon* IconAt(const std::vector<PlacedIcon>& icons, POINT at);

// Posts each mouse message to the icon's owner as its callback message, as the taskbar does;
// false when the owner's window is gone.
bool PostToIcon(const nrv::tray::NotifyIcon& icon, const std::vector<LPARAM>& mouseMessages);

}  // namespace nrvtool
