// The taskbar of the machine's desktop, as the era drew it along the bottom of the screen: the
// Start button, one button per top-level window a person would switch to, and the notification
// area with the programs' icons and the clock in the machine's time. The desktop picture
// (CaptureDesktop) draws it over the windows; a display and nrvmachine find in it what a click at
// a point reaches.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/drivers/image_surface.h"
#include "platform/include/wintypes.h"
#include "platform/machine/notification_area.h"

namespace nrv {

constexpr int kTaskbarHeight = 28;

struct TaskbarButton {
    HWND window = nullptr;
    std::string title;  // Windows-1252
    RECT rect{};
    bool pressed = false;  // the active window's (or the one that owns it)
};

struct TaskbarIcon {
    tray::NotifyIcon icon;
    RECT rect{};   // the picture, 16 x 16 on the screen
    RECT place{};  // where a click reaches it: its pitch of the area, the area's height
};

struct TaskbarLayout {
    RECT bar{};
    RECT start{};
    std::vector<TaskbarButton> buttons;
    RECT tray{};  // the notification area: the icons, then the clock
    std::vector<TaskbarIcon> icons;
    RECT clock{};
    std::string clockText;  // "HH:MM", machine time
};

// Where everything lies now, from the machine's windows, its notification area and its clock.
// A window has a button when it is shown, has a caption and is not owned by a shown window
// (which has the button for it), in the order the windows were made.
TaskbarLayout LayOutTaskbar();
// Draws the taskbar into the screen picture.
void DrawTaskbar(ImageSurface& screen, const TaskbarLayout& layout);

// The icon or the window button whose place on the taskbar holds the screen point, if any.
const TaskbarIcon* TaskbarIconAt(const TaskbarLayout& layout, POINT at);
const TaskbarButton* TaskbarButtonAt(const TaskbarLayout& layout, POINT at);
// A click on a window's button: the window comes to the front active, or, while it is disabled
// by a modal window it owns, that window does. False when the window is gone.
bool ActivateFromTaskbar(HWND window);

}  // namespace nrv
