// The surface each window paints its client area into, kept in the window's record,
// and the geometry of a window that painting and capturing need.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/drivers/image_surface.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/windows/scroll_state.h"

namespace nrv {

struct WindowGeometry {
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};    // in the parent's client coordinates (the screen's for a top-level window)
    RECT client{};  // the client area, relative to the window's top-left corner
    HWND parent = nullptr;
    bool topLevel = true;
    std::string text;
    std::string className;
    UINT_PTR id = 0;
    HMENU menu = nullptr;  // a top-level window's menu, shown as its menu bar
    bool needsPaint = false;
    WindowScrollBars scrollBars;
};

// A window of this process, or nothing.
std::optional<WindowGeometry> Geometry(HWND hwnd);

// The window's client surface, kept in its record: made (transparent) on first use and made anew
// when the client area changed size; null for a window of another process.
std::shared_ptr<ImageSurface> ClientSurface(HWND hwnd);

// The screen's surface (what a null window's context draws on).
std::shared_ptr<ImageSurface> ScreenSurface();

}  // namespace nrv
