#include "tools/nrvmachine/desktop_click.h"

#include "platform/base/codepage.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/controls/popup_menu.h"
#include "platform/user32/remote/taskbar.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/tray_places.h"

namespace nrvtool {

std::string ClickDesktop(POINT at, const std::string& gesture) {
    nrv::TaskbarLayout layout = nrv::LayOutTaskbar();
    std::string where = std::to_string(at.x) + "," + std::to_string(at.y);
    if (!PtInRect(&layout.bar, at))
        throw CommandError(where +
                           " is not on the taskbar: a window's controls take a click with "
                           "click WINDOW CONTROL --at X,Y");
    for (const PlacedIcon& placed : PlacedIcons()) {
        if (!PtInRect(&placed.place, at)) continue;
        if (std::string problem = PlayGesture(placed, gesture); !problem.empty())
            throw CommandError(problem);
        return gesture + " on the icon \"" + nrv::Cp1252ToUtf8(placed.icon.tip) + "\"";
    }
    nrv::CancelOpenMenus(nullptr);  // a press on the taskbar closes the open menus
    if (const nrv::TaskbarButton* button = nrv::TaskbarButtonAt(layout, at)) {
        if (!nrv::ActivateFromTaskbar(button->window))
            throw CommandError("the window of that button is gone");
        return "brought up \"" + nrv::Cp1252ToUtf8(button->title) + "\"";
    }
    if (PtInRect(&layout.start, at)) throw CommandError("the Start button opens no menu here");
    throw CommandError("nothing on the taskbar at " + where);
}

}  // namespace nrvtool
