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

Painter::Painter(DeviceContext& dc) : cr_(cairo_create(dc.surface->Cairo())) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    RECT clip = dc.Clip();
    cairo_rectangle(cr_, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr_);
}

Painter::~Painter() {
    cairo_destroy(cr_);
}

void Painter::SetColor(COLORREF color) {
    cairo_set_source_rgb(cr_, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

void FillDeviceRect(DeviceContext& dc, const RECT& deviceRect, COLORREF color) {
    if (dc.printer) PrintFill(dc, deviceRect, color);
    RECT r = Intersect(deviceRect, dc.Clip());
    if (EmptyRect(r)) return;
    Painter painter(dc);
    painter.SetColor(color);
    cairo_set_operator(painter.Cairo(), CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(painter.Cairo(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(painter.Cairo());
}

void DeviceLine(DeviceContext& dc, POINT from, POINT to, COLORREF color) {
    RECT clip = dc.Clip();
    ImageSurface& s = *dc.surface;
    s.Flush();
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
    s.MarkDirty();
}

void DitherDeviceRect(DeviceContext& dc, const RECT& deviceRect, COLORREF even, COLORREF odd) {
    RECT r = Intersect(deviceRect, dc.Clip());
    if (EmptyRect(r)) return;
    ImageSurface& s = *dc.surface;
    s.Flush();
    std::uint32_t a = OpaquePixel(even), b = OpaquePixel(odd);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) s.Row(y)[x] = ((x + y) & 1) ? b : a;
    s.MarkDirty();
}

void InvertDeviceRect(DeviceContext& dc, const RECT& deviceRect) {
    RECT r = Intersect(deviceRect, dc.Clip());
    if (EmptyRect(r)) return;
    ImageSurface& s = *dc.surface;
    s.Flush();
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) s.Row(y)[x] = CombineRop2(R2_NOT, s.Row(y)[x], 0);
    s.MarkDirty();
}

void DrawImage(DeviceContext& dc, ImageSurface& source, POINT at) {
    Painter painter(dc);
    cairo_set_source_surface(painter.Cairo(), source.Cairo(), at.x, at.y);
    cairo_paint(painter.Cairo());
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
    nrv::gdi::Painter painter(*dc);
    painter.SetColor(pen.color);
    cairo_set_line_width(painter.Cairo(), pen.width);
    cairo_move_to(painter.Cairo(), from.x + 0.5, from.y + 0.5);
    cairo_line_to(painter.Cairo(), to.x + 0.5, to.y + 0.5);
    cairo_stroke(painter.Cairo());
    return TRUE;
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

// Fills with the selected brush and outlines with the selected pen the path `trace` makes.
template <class Trace>
void FillAndStroke(nrv::gdi::DeviceContext& dc, Trace trace) {
    nrv::gdi::PenData pen = nrv::gdi::SelectedPen(dc);
    nrv::gdi::BrushData brush = nrv::gdi::SelectedBrush(dc);
    nrv::gdi::Painter painter(dc);
    cairo_t* cr = painter.Cairo();
    trace(cr);
    if (brush.style != BS_NULL) {
        painter.SetColor(brush.color);
        cairo_fill_preserve(cr);
    }
    if (pen.style != PS_NULL) {
        painter.SetColor(pen.color);
        cairo_set_line_width(cr, pen.width);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

}  // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    RECT r = dc->ToDevice(RECT{left, top, right, bottom});
    FillAndStroke(*dc, [&](cairo_t* cr) {
        double w = r.right - r.left - 1, h = r.bottom - r.top - 1;
        if (w <= 0 || h <= 0) return;
        cairo_save(cr);
        cairo_translate(cr, r.left + 0.5 + w / 2, r.top + 0.5 + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    });
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    auto dc = FindDeviceContext(hdc);
    if (!dc || !apt || cpt < 2) return FALSE;
    FillAndStroke(*dc, [&](cairo_t* cr) {
        for (int i = 0; i < cpt; ++i) {
            POINT p = dc->ToDevice(apt[i].x, apt[i].y);
            if (i == 0)
                cairo_move_to(cr, p.x + 0.5, p.y + 0.5);
            else
                cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
        }
        cairo_close_path(cr);
    });
    return TRUE;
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
    if (src) src->surface->Flush();
    d.Flush();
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
    d.MarkDirty();
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    return StretchBlt(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}
