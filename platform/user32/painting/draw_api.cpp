// Filling, framing and edges on a context, in its logical coordinates.
#include "platform/gdi32/drawing.h"
#include "platform/gdi32/rects.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/painting/edges.h"

namespace {

// The colour of a solid brush, or nothing for the null brush or an unknown handle.
std::optional<COLORREF> BrushColor(HBRUSH hbr) {
    auto* brush = nrv::gdi::ObjectData<nrv::gdi::BrushData>(
        nrv::gdi::FindObject(reinterpret_cast<HGDIOBJ>(hbr)));
    if (!brush || brush->style == BS_NULL) return std::nullopt;
    return brush->color;
}

}  // namespace

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto dc = nrv::gdi::FindDeviceContext(hDC);
    auto color = BrushColor(hbr);
    if (!dc || !lprc || !color) return 0;
    nrv::gdi::FillDeviceRect(*dc, dc->ToDevice(*lprc), *color);
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto dc = nrv::gdi::FindDeviceContext(hDC);
    auto color = BrushColor(hbr);
    if (!dc || !lprc || !color) return 0;
    nrv::FrameDeviceRect(*dc, dc->ToDevice(*lprc), *color);
    return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
    auto dc = nrv::gdi::FindDeviceContext(hDC);
    if (!dc || !lprc) return FALSE;
    nrv::gdi::InvertDeviceRect(*dc, dc->ToDevice(*lprc));
    return TRUE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
    auto dc = nrv::gdi::FindDeviceContext(hDC);
    if (!dc || !lprc) return FALSE;
    // Every other pixel of the outline inverted, so a second call takes it away.
    RECT r = dc->ToDevice(*lprc);
    RECT clip = dc->Clip();
    nrv::ImageSurface& s = *dc->surface;
    auto flip = [&](LONG x, LONG y) {
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
        s.Row(y)[x] = 0xFF000000u | (~s.Row(y)[x] & 0x00FFFFFFu);
    };
    for (LONG x = r.left; x < r.right; x += 2) {
        flip(x, r.top);
        flip(x, r.bottom - 1);
    }
    for (LONG y = r.top + 2; y < r.bottom - 1; y += 2) {
        flip(r.left, y);
        flip(r.right - 1, y);
    }
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
    auto dc = nrv::gdi::FindDeviceContext(hdc);
    if (!dc || !qrc) return FALSE;
    RECT r = dc->ToDevice(*qrc);
    nrv::DrawEdgeOn(*dc, r, edge, grfFlags);
    if (grfFlags & BF_ADJUST)
        *qrc = nrv::gdi::Offset(r, -dc->state.viewport.x, -dc->state.viewport.y);
    return TRUE;
}
