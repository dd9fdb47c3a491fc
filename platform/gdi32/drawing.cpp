#include "platform/gdi32/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi32/printer_dc.h"
#include "platform/gdi32/rects.h"
#include "platform/include/threads.h"

namespace nrv::gdi {
namespace {

std::uint32_t CombineRop2(int rop2, std::uint32_t dst, std::uint32_t pen) {
    switch (rop2) {
        case R2_NOT:
            return 0xFF000000u | (~dst & 0x00FFFFFFu);
        case R2_XORPEN:
            return 0xFF000000u | ((dst ^ pen) & 0x00FFFFFFu);
        default:
            return pen;
    }
}

}  // namespace

// The result of a ternary raster operation on one pixel (source, destination, pattern).
std::uint32_t CombineRop3Pixel(DWORD rop, std::uint32_t s, std::uint32_t d, std::uint32_t p) {
    std::uint32_t rgb = 0;
    switch (rop) {
        case SRCCOPY:
            return s;
        case SRCPAINT:
            rgb = s | d;
            break;
        case SRCAND:
            rgb = s & d;
            break;
        case SRCINVERT:
            rgb = s ^ d;
            break;
        case SRCERASE:
            rgb = s & ~d;
            break;
        case NOTSRCCOPY:
            rgb = ~s;
            break;
        case MERGEPAINT:
            rgb = ~s | d;
            break;
        case PATCOPY:
            rgb = p;
            break;
        case PATINVERT:
            rgb = p ^ d;
            break;
        case DSTINVERT:
            rgb = ~d;
            break;
        case BLACKNESS:
            rgb = 0;
            break;
        case WHITENESS:
            rgb = 0xFFFFFFu;
            break;
        default:
            rgb = s;
            break;
    }
    return 0xFF000000u | (rgb & 0x00FFFFFFu);
}

void FillDeviceRect(DeviceContext& dc, const RECT& deviceRect, COLORREF color) {
    if (dc.printer) PrintFill(dc, deviceRect, color);
    dc.surface->Fill(Intersect(deviceRect, dc.Clip()), color);
}

void DeviceLine(DeviceContext& dc, POINT from, POINT to, COLORREF color) {
    RECT clip = dc.Clip();
    ImageSurface& s = *dc.surface;
    std::uint32_t pen = OpaquePixel(color);
    LONG dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    LONG sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    LONG err = dx + dy, x = from.x, y = from.y;
    while (x != to.x || y != to.y) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            std::uint32_t& px = s.Row(y)[x];
            px = CombineRop2(dc.state.rop2, px, pen);
        }
        LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void DitherDeviceRect(DeviceContext& dc, const RECT& deviceRect, COLORREF even, COLORREF odd) {
    RECT r = Intersect(deviceRect, dc.Clip());
    if (EmptyRect(r)) return;
    ImageSurface& s = *dc.surface;
    std::uint32_t a = OpaquePixel(even), b = OpaquePixel(odd);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) s.Row(y)[x] = ((x + y) & 1) ? b : a;
}

void InvertDeviceRect(DeviceContext& dc, const RECT& deviceRect) {
    RECT r = Intersect(deviceRect, dc.Clip());
    if (EmptyRect(r)) return;
    ImageSurface& s = *dc.surface;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) s.Row(y)[x] = CombineRop2(R2_NOT, s.Row(y)[x], 0);
}

void DrawImage(DeviceContext& dc, const ImageSurface& source, POINT at) {
    dc.surface->Composite(source, at, dc.Clip());
}

bool DrawDeviceOutline(DeviceContext& dc, const draw::Outline& shape, std::optional<COLORREF> fill,
                       std::optional<draw::Stroke> stroke) {
    return draw::Drawing().DrawOutline(dc.surface->View(), dc.Clip(), shape, fill, stroke);
}

}  // namespace nrv::gdi

using nrv::gdi::FindDeviceContext;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = dc->state.current;
    dc->state.current = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    nrv::gdi::PenData pen = nrv::gdi::SelectedPen(*dc);
    POINT from = dc->ToDevice(dc->state.current.x, dc->state.current.y), to = dc->ToDevice(x, y);
    dc->state.current = POINT{x, y};
    if (pen.style == PS_NULL) return TRUE;
    if (pen.width <= 1) {
        nrv::gdi::DeviceLine(*dc, from, to, pen.color);
        return TRUE;
    }
    return nrv::gdi::DrawDeviceOutline(*dc, {nrv::draw::Outline::Kind::Line, {from, to}},
                                       std::nullopt, nrv::draw::Stroke{pen.color, pen.width})
               ? TRUE
               : FALSE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    if (!apt || cpt < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    POINT saved{};
    if (!MoveToEx(hdc, apt[0].x, apt[0].y, &saved)) return FALSE;
    for (int i = 1; i < cpt; ++i) LineTo(hdc, apt[i].x, apt[i].y);
    return MoveToEx(hdc, saved.x, saved.y, nullptr);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    RECT r = dc->ToDevice(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                               std::max(top, bottom)});
    nrv::gdi::PenData pen = nrv::gdi::SelectedPen(*dc);
    nrv::gdi::BrushData brush = nrv::gdi::SelectedBrush(*dc);
    if (pen.style == PS_NULL) {
        // Without a pen the filled area is a pixel smaller on the right and bottom.
        if (brush.style != BS_NULL)
            nrv::gdi::FillDeviceRect(*dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1},
                                     brush.color);
        return TRUE;
    }
    int w = pen.width;
    if (brush.style != BS_NULL)
        nrv::gdi::FillDeviceRect(*dc, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w},
                                 brush.color);
    nrv::gdi::FillDeviceRect(*dc, RECT{r.left, r.top, r.right, r.top + w}, pen.color);
    nrv::gdi::FillDeviceRect(*dc, RECT{r.left, r.bottom - w, r.right, r.bottom}, pen.color);
    nrv::gdi::FillDeviceRect(*dc, RECT{r.left, r.top, r.left + w, r.bottom}, pen.color);
    nrv::gdi::FillDeviceRect(*dc, RECT{r.right - w, r.top, r.right, r.bottom}, pen.color);
    return TRUE;
}

namespace {

// Fills SHAPE with the selected brush and outlines it with the selected pen.
BOOL FillAndStroke(nrv::gdi::DeviceContext& dc, const nrv::draw::Outline& shape) {
    nrv::gdi::PenData pen = nrv::gdi::SelectedPen(dc);
    nrv::gdi::BrushData brush = nrv::gdi::SelectedBrush(dc);
    std::optional<COLORREF> fill;
    std::optional<nrv::draw::Stroke> stroke;
    if (brush.style != BS_NULL) fill = brush.color;
    if (pen.style != PS_NULL) stroke = nrv::draw::Stroke{pen.color, pen.width};
    return nrv::gdi::DrawDeviceOutline(dc, shape, fill, stroke) ? TRUE : FALSE;
}

}  // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    RECT r = dc->ToDevice(RECT{left, top, right, bottom});
    return FillAndStroke(
        *dc, {nrv::draw::Outline::Kind::Ellipse, {POINT{r.left, r.top}, POINT{r.right, r.bottom}}});
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    auto dc = FindDeviceContext(hdc);
    if (!dc || !apt || cpt < 2) return FALSE;
    nrv::draw::Outline shape{nrv::draw::Outline::Kind::Polygon, {}};
    for (int i = 0; i < cpt; ++i) shape.points.push_back(dc->ToDevice(apt[i].x, apt[i].y));
    return FillAndStroke(*dc, shape);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = dc->ToDevice(x, y);
    RECT clip = dc->Clip();
    if (p.x < clip.left || p.x >= clip.right || p.y < clip.top || p.y >= clip.bottom)
        return CLR_INVALID;
    dc->surface->SetPixel(p.x, p.y, color);
    return color;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = dc->ToDevice(x, y);
    RECT clip = dc->Clip();
    if (p.x < clip.left || p.x >= clip.right || p.y < clip.top || p.y >= clip.bottom)
        return CLR_INVALID;
    COLORREF c = dc->surface->Pixel(p.x, p.y);
    return c == CLR_INVALID ? RGB(0, 0, 0) : c;
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop) {
    auto dst = FindDeviceContext(hdcDest);
    if (!dst) return FALSE;
    bool usesSource = ((rop >> 2) ^ rop) & 0x00330000u;
    auto src = usesSource ? FindDeviceContext(hdcSrc) : nullptr;
    if (usesSource && !src) return FALSE;
    if (wDest == 0 || hDest == 0 || (usesSource && (wSrc == 0 || hSrc == 0))) return TRUE;
    std::uint32_t pattern = nrv::OpaquePixel(nrv::gdi::SelectedBrush(*dst).color);
    POINT origin = dst->ToDevice(xDest, yDest);
    POINT srcOrigin = src ? src->ToDevice(xSrc, ySrc) : POINT{0, 0};
    RECT target = nrv::gdi::Intersect(
        RECT{std::min<LONG>(origin.x, origin.x + wDest), std::min<LONG>(origin.y, origin.y + hDest),
             std::max<LONG>(origin.x, origin.x + wDest),
             std::max<LONG>(origin.y, origin.y + hDest)},
        dst->Clip());
    if (nrv::gdi::EmptyRect(target)) return TRUE;
    nrv::ImageSurface& d = *dst->surface;
    for (LONG y = target.top; y < target.bottom; ++y) {
        for (LONG x = target.left; x < target.right; ++x) {
            std::uint32_t s = 0;
            if (src) {
                // Nearest source pixel, mirrored when the signs of the sizes differ.
                LONG u = srcOrigin.x +
                         static_cast<LONG>(std::floor((x - origin.x + 0.5) * wSrc / wDest));
                LONG v = srcOrigin.y +
                         static_cast<LONG>(std::floor((y - origin.y + 0.5) * hSrc / hDest));
                if (u < 0 || v < 0 || u >= src->surface->Width() || v >= src->surface->Height())
                    continue;
                s = src->surface->Row(v)[u];
            }
            std::uint32_t& out = d.Row(y)[x];
            out = nrv::gdi::CombineRop3Pixel(rop, s, out, pattern);
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    return StretchBlt(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}
