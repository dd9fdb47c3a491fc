// A window as a person would see it: its frame and caption, its client surface and its
// children's, put together into one image; and the desktop of the machine's windows.
#pragma once

#include <memory>

#include "platform/drivers/image_surface.h"
#include "platform/include/wintypes.h"

namespace nrv {

// Paints the windows of the tree that need it (those of the calling thread), then draws the
// window (even when hidden, with what it last painted) and its visible children. Null for a
// window not of this process.
std::unique_ptr<ImageSurface> RenderWindow(HWND hwnd, bool active);
// Sends WM_PAINT to each shown window of the tree, owned by the calling thread, that needs
// painting (whether or not the tree's ancestors are shown).
void PaintPending(HWND hwnd);

}  // namespace nrv
