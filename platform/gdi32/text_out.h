// Text on a context: glyphs of the selected font in the text colour, with the background box
// in the background colour when the mode is opaque.
#pragma once

#include "platform/gdi32/device_context.h"

namespace nrv::gdi {

// Draws COUNT characters with the cell's top-left corner at device point AT, each advanced by
// its width (or by `dx` when given); returns the width drawn.
int DrawTextRun(DeviceContext& dc, POINT at, const char* text, int count, const INT* dx = nullptr);

}  // namespace nrv::gdi
