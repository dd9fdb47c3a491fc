// The era's 3-D edges and frames, in device coordinates of a context.
#pragma once

#include "platform/gdi32/device_context.h"

namespace nrv {

// DrawEdge on a device rectangle; with BF_ADJUST the rectangle shrinks past the edge.
void DrawEdgeOn(gdi::DeviceContext& dc, RECT& rect, UINT edge, UINT flags);
// A one-pixel frame of COLOR around the rectangle.
void FrameDeviceRect(gdi::DeviceContext& dc, const RECT& rect, COLORREF color);

}  // namespace nrv
