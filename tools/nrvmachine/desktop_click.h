// A click at a point of the desktop picture, on its taskbar: what `click desktop --at X,Y`
// reaches, as a person's click there would.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrvtool {

// GESTURE: "click", "dblclick" or "rclick". A tray icon gets the taskbar's mouse messages (as
// `tray` plays them), a window's button brings that window up; what was reached, as words.
// Throws CommandError when nothing there takes the click.
std::string ClickDesktop(POINT at, const std::string& gesture);

}  // namespace nrvtool
