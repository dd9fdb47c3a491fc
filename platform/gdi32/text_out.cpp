#include "platform/gdi32/text_out.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi32/drawing.h"
#include "platform/gdi32/printer_dc.h"
#include "platform/gdi32/rects.h"
#include "platform/include/threads.h"

namespace nrv::gdi {
namespace {

void DrawGlyph(DeviceContext& dc, const Glyph& g, LONG penX, LONG baseline, std::uint32_t ink,
               const RECT& clip) {
    ImageSurface& s = *dc.surface;
    for (int row = 0; row < g.rows; ++row) {
        LONG y = baseline - g.top + row;
        if (y < clip.top || y >= clip.bottom) continue;
        std::uint32_t* line = s.Row(y);
        for (int col = 0; col < g.width; ++col) {
            LONG x = penX + g.left + col;
            if (x < clip.left || x >= clip.right) continue;
            if (g.bits[static_cast<std::size_t>(row) * g.width + col]) line[x] = ink;
        }
    }
}

}  // namespace

int DrawTextRun(DeviceContext& dc, POINT at, const char* text, int count, const INT* dx) {
    auto font = SelectedFont(dc);
    const TEXTMETRIC& tm = font->metrics;
    int width = 0;
    for (int i = 0; i < count; ++i)
        width += dx ? dx[i] : font->Advance(static_cast<unsigned char>(text[i]));
    if (dc.state.bkMode == OPAQUE)
        FillDeviceRect(dc, RECT{at.x, at.y, at.x + width, at.y + tm.tmHeight}, dc.state.bkColor);
    RECT clip = dc.Clip();
    std::uint32_t ink = OpaquePixel(dc.state.textColor);
    LONG baseline = at.y + tm.tmAscent;
    LONG penX = at.x;
    for (int i = 0; i < count; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        DrawGlyph(dc, font->glyphs[c], penX, baseline, ink, clip);
        penX += dx ? dx[i] : font->Advance(c);
    }
    if (font->underline)
        FillDeviceRect(dc, RECT{at.x, baseline + 1, at.x + width, baseline + 2},
                       dc.state.textColor);
    if (font->strikeOut) {
        LONG y = baseline - tm.tmAscent / 3;
        FillDeviceRect(dc, RECT{at.x, y, at.x + width, y + 1}, dc.state.textColor);
    }
    if (dc.printer) PrintTextRun(dc, at, text, count, dx, *font);
    return width;
}

}  // namespace nrv::gdi

using nrv::gdi::FindDeviceContext;

namespace {

// The cell's top-left corner for a string of WIDTH drawn at (x, y) under the text alignment.
POINT AlignedCell(const nrv::gdi::DeviceContext& dc, int x, int y, int width) {
    const TEXTMETRIC& tm = nrv::gdi::SelectedFont(dc)->metrics;
    UINT align = dc.state.textAlign;
    if (align & TA_UPDATECP) {
        x = dc.state.current.x;
        y = dc.state.current.y;
    }
    POINT p = dc.ToDevice(x, y);
    if ((align & TA_CENTER) == TA_CENTER)
        p.x -= width / 2;
    else if (align & TA_RIGHT)
        p.x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        p.y -= tm.tmAscent;
    else if (align & TA_BOTTOM)
        p.y -= tm.tmHeight;
    return p;
}

}  // namespace

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                const INT* lpDx) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    if (c > 0 && !lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = nrv::gdi::SelectedFont(*dc);
    int width = 0;
    for (UINT i = 0; i < c; ++i)
        width += lpDx ? lpDx[i] : font->Advance(static_cast<unsigned char>(lpString[i]));
    std::optional<RECT> savedClip = dc->state.clip;
    if (lprect && (options & ETO_OPAQUE))
        nrv::gdi::FillDeviceRect(*dc, dc->ToDevice(*lprect), dc->state.bkColor);
    if (lprect && (options & ETO_CLIPPED))
        dc->state.clip = nrv::gdi::Intersect(dc->Clip(), dc->ToDevice(*lprect));
    int savedMode = dc->state.bkMode;
    if (lprect && (options & ETO_OPAQUE)) dc->state.bkMode = TRANSPARENT;
    nrv::gdi::DrawTextRun(*dc, AlignedCell(*dc, x, y, width), lpString, static_cast<int>(c), lpDx);
    dc->state.bkMode = savedMode;
    dc->state.clip = savedClip;
    if (dc->state.textAlign & TA_UPDATECP) dc->state.current.x += width;
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    if (c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOut(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    if (!psizl || c < 0 || (c > 0 && !lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = nrv::gdi::SelectedFont(*dc);
    *psizl = SIZE{font->Extent(lpString, c), font->metrics.tmHeight};
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    return GetTextExtentPoint32(hdc, lpString, c, psizl);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm) {
    auto dc = FindDeviceContext(hdc);
    if (!dc || !lptm) return FALSE;
    *lptm = nrv::gdi::SelectedFont(*dc)->metrics;
    return TRUE;
}

int GetTextFace(HDC hdc, int c, LPSTR lpName) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return 0;
    const std::string& face = nrv::gdi::SelectedFont(*dc)->face;
    if (!lpName) return static_cast<int>(face.size()) + 1;
    if (c <= 0) return 0;
    int n = std::min(static_cast<int>(face.size()), c - 1);
    std::memcpy(lpName, face.data(), static_cast<std::size_t>(n));
    lpName[n] = '\0';
    return n;
}

BOOL GetCharWidth32(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) {
    auto dc = FindDeviceContext(hdc);
    if (!dc || !lpBuffer || iFirst > iLast || iLast > 255) {
        if (dc) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = nrv::gdi::SelectedFont(*dc);
    for (UINT ch = iFirst; ch <= iLast; ++ch)
        lpBuffer[ch - iFirst] = font->Advance(static_cast<unsigned char>(ch));
    return TRUE;
}
