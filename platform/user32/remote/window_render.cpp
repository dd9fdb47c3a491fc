#include "platform/user32/remote/window_render.h"

#include "platform/gdi32/device_context.h"
#include "platform/gdi32/drawing.h"
#include "platform/gdi32/rects.h"
#include "platform/include/threads.h"
#include "platform/user32/controls/menu_bar.h"
#include "platform/user32/painting/nonclient.h"
#include "platform/user32/painting/window_surfaces.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// Draws HWND with its top-left corner at device point AT, inside CLIP.
void Compose(HDC hdc, gdi::DeviceContext& dc, HWND hwnd, POINT at, RECT clip, bool active,
             bool root) {
    auto g = Geometry(hwnd);
    if (!g || (!root && !(g->style & WS_VISIBLE))) return;
    SIZE size{g->rect.right - g->rect.left, g->rect.bottom - g->rect.top};
    dc.state.clip = gdi::Intersect(clip, RECT{at.x, at.y, at.x + size.cx, at.y + size.cy});
    DrawNonClient(dc, at, g->style, g->exStyle, size, g->text, active, g->menu != nullptr,
                  g->scrollBars);
    // Only a top-level window has a menu bar, and it is drawn at the context's origin.
    if (g->menu) DrawMenuBar(hdc, g->menu, g->style, g->exStyle, size);
    POINT client{at.x + g->client.left, at.y + g->client.top};
    RECT clientClip = gdi::Intersect(
        clip, RECT{client.x, client.y, at.x + g->client.right, at.y + g->client.bottom});
    dc.state.clip = clientClip;
    if (auto surface = ClientSurface(hwnd)) gdi::DrawImage(dc, *surface, client);
    // Children made later lie over those made before.
    for (HWND child : ChildWindows(hwnd)) {
        auto c = Geometry(child);
        if (!c) continue;
        Compose(hdc, dc, child, POINT{client.x + c->rect.left, client.y + c->rect.top}, clientClip,
                active, false);
    }
}

}  // namespace

void PaintPending(HWND hwnd) {
    auto record = FindWindowRecord(hwnd);
    if (!record || record->threadId != GetCurrentThreadId()) return;
    // The window's own visibility counts, not its ancestors': a page of a hidden sheet is drawn
    // as it would look when shown.
    auto g = Geometry(hwnd);
    if (!g || !(g->style & WS_VISIBLE)) return;
    if (g->needsPaint) SendMessage(hwnd, WM_PAINT, 0, 0);
    for (HWND child : ChildWindows(hwnd)) PaintPending(child);
}

std::unique_ptr<ImageSurface> RenderWindow(HWND hwnd, bool active) {
    auto g = Geometry(hwnd);
    if (!g) return nullptr;
    if (auto record = FindWindowRecord(hwnd); record && record->threadId == GetCurrentThreadId()) {
        if (!(g->style & WS_VISIBLE) && g->needsPaint) SendMessage(hwnd, WM_PAINT, 0, 0);
        PaintPending(hwnd);
    }
    auto image =
        std::make_unique<ImageSurface>(g->rect.right - g->rect.left, g->rect.bottom - g->rect.top);
    // A context of our own on the image: the window's frame and contents go into it.
    std::shared_ptr<ImageSurface> target(image.get(), [](ImageSurface*) {});
    RECT all{0, 0, image->Width(), image->Height()};
    HDC hdc = gdi::AddDeviceContext(OBJ_MEMDC, nullptr, target, all);
    auto dc = gdi::FindDeviceContext(hdc);
    // The window itself is drawn even when hidden, with what it last painted.
    Compose(hdc, *dc, hwnd, POINT{0, 0}, all, active, true);
    gdi::RemoveDeviceContext(hdc);
    return image;
}

}  // namespace nrv
