#include "platform/user32/painting/edges.h"

#include "platform/gdi32/drawing.h"
#include "platform/include/winuser_draw.h"

namespace nrv {
namespace {

// One ring of an edge: top and left in one colour, bottom and right in the other.
void Ring(gdi::DeviceContext& dc, const RECT& r, UINT sides, COLORREF topLeft,
          COLORREF bottomRight) {
    if (sides & BF_TOP)
        gdi::FillDeviceRect(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    if (sides & BF_LEFT)
        gdi::FillDeviceRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    if (sides & BF_BOTTOM)
        gdi::FillDeviceRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    if (sides & BF_RIGHT)
        gdi::FillDeviceRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

RECT Inset(RECT r, UINT sides) {
    if (sides & BF_LEFT) ++r.left;
    if (sides & BF_TOP) ++r.top;
    if (sides & BF_RIGHT) --r.right;
    if (sides & BF_BOTTOM) --r.bottom;
    return r;
}

}  // namespace

void DrawEdgeOn(gdi::DeviceContext& dc, RECT& rect, UINT edge, UINT flags) {
    UINT sides = flags & BF_RECT;
    RECT r = rect;
    bool flat = (flags & (BF_FLAT | BF_MONO)) != 0;
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_3DLIGHT);
    COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (flags & BF_MONO) shadow = dark = light = highlight = GetSysColor(COLOR_WINDOWFRAME);
    if (edge & BDR_OUTER) {
        if (flat)
            Ring(dc, r, sides, shadow, shadow);
        else if (edge & BDR_RAISEDOUTER)
            Ring(dc, r, sides, (flags & BF_SOFT) ? highlight : light, dark);
        else
            Ring(dc, r, sides, shadow, highlight);
        r = Inset(r, sides);
    }
    if (edge & BDR_INNER) {
        if (flat)
            Ring(dc, r, sides, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
        else if (edge & BDR_RAISEDINNER)
            Ring(dc, r, sides, (flags & BF_SOFT) ? light : highlight, shadow);
        else
            Ring(dc, r, sides, dark, light);
        r = Inset(r, sides);
    }
    if (flags & BF_MIDDLE) gdi::FillDeviceRect(dc, r, GetSysColor(COLOR_BTNFACE));
    if (flags & BF_ADJUST) rect = r;
}

void FrameDeviceRect(gdi::DeviceContext& dc, const RECT& r, COLORREF color) {
    gdi::FillDeviceRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
    gdi::FillDeviceRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
    gdi::FillDeviceRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
    gdi::FillDeviceRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

}  // namespace nrv
