/*
 * Copies a window's geometry out of its record and hands out the surfaces that painting draws on.
 * A client surface is sized from a fresh Geometry call, so a resize takes effect at the next
 * request. The screen's surface is made once and shared by all callers.
 */
#include "platform/user32/painting/window_surfaces.h"

#include <algorithm>

#include "platform/gdi32/device_context.h"
#include "platform/user32/painting/nonclient.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {

std::optional<WindowGeometry> Geometry(HWND hwnd) {
    auto record = FindWindowRecord(hwnd);
    if (!record) return std::nullopt;
    auto r = record->state.Lock();
    WindowGeometry g;
    g.style = r->style;
    g.exStyle = r->exStyle;
    g.rect = r->rect;
    g.menu = r->TopLevel() ? r->menu : nullptr;
    g.client = ClientArea(r->style, r->exStyle,
                          SIZE{r->rect.right - r->rect.left, r->rect.bottom - r->rect.top},
                          g.menu != nullptr);
    g.parent = r->parent;
    g.topLevel = r->TopLevel();
    g.text = r->text;
    g.className = record->className;
    g.id = r->id;
    g.needsPaint = r->needsPaint;
    g.scrollBars = r->scrollBars;
    return g;
}

std::shared_ptr<ImageSurface> ClientSurface(HWND hwnd) {
    auto record = FindWindowRecord(hwnd);
    auto g = Geometry(hwnd);
    if (!record || !g) return nullptr;
    int w = g->client.right - g->client.left, h = g->client.bottom - g->client.top;
    auto surface = record->surface.Lock();
    // An empty client area counts as 1 by 1 here. A new size puts a new surface in the record
    // without the old contents; holders of the old pointer keep the old image.
    if (!*surface || (*surface)->Width() != std::max(w, 1) ||
        (*surface)->Height() != std::max(h, 1))
        *surface = std::make_shared<ImageSurface>(w, h);
    return *surface;
}

std::shared_ptr<ImageSurface> ScreenSurface() {
    static auto screen = std::make_shared<ImageSurface>(gdi::kScreenWidth, gdi::kScreenHeight);
    return screen;
}

}  // namespace nrv
