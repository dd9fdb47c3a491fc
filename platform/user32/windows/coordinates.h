// Where a window's client area lies on the screen.
#pragma once

#include "platform/include/wintypes.h"

namespace nrv {

// The screen point of a window's client origin; false for a window not of this process.
bool ClientOriginOnScreen(HWND hwnd, POINT& origin);

}  // namespace nrv
