// Drawing on a context's surface, in device coordinates, always inside the context's clip: the
// pieces GDI's and the window system's drawing functions are made of.
#pragma once

#include "platform/gdi32/device_context.h"

namespace nrv::gdi {

// One pixel of a raster operation (SRCCOPY, SRCAND, PATCOPY, ...): source, destination, pattern.
std::uint32_t CombineRop3Pixel(DWORD rop, std::uint32_t source, std::uint32_t dest,
                               std::uint32_t pattern);
void FillDeviceRect(DeviceContext& dc, const RECT& deviceRect, COLORREF color);
// A checkerboard of two colours (the era's scroll bar track and disabled look).
void DitherDeviceRect(DeviceContext& dc, const RECT& deviceRect, COLORREF even, COLORREF odd);
// One-pixel line from `from` up to, not including, `to`, combined by the context's ROP2.
void DeviceLine(DeviceContext& dc, POINT from, POINT to, COLORREF color);
// Inverts the pixels of a rectangle (a focus or selection mark).
void InvertDeviceRect(DeviceContext& dc, const RECT& deviceRect);
// Draws SOURCE's pixels (transparent ones skipped) at device point AT, inside the clip.
void DrawImage(DeviceContext& dc, const ImageSurface& source, POINT at);
// Fills and outlines a shape with the back-end, inside the clip; false (the error set) when the
// back-end cannot draw.
bool DrawDeviceOutline(DeviceContext& dc, const draw::Outline& shape, std::optional<COLORREF> fill,
                       std::optional<draw::Stroke> stroke);

}  // namespace nrv::gdi
