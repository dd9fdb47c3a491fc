// A cairo image surface over pixels the caller keeps (cairo's ARGB32 is their layout), for the
// code that links cairo: the drawing back-end and the X11 display.
#pragma once

#include <cairo.h>

#include "platform/drivers/drawing_backend.h"

namespace nrv::draw {

// Destroy it (cairo_surface_destroy) before the pixels go; whatever was drawn is in them then.
inline cairo_surface_t* CairoSurface(const Pixels& pixels) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data),
                                               CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
                                               pixels.stride);
}

}  // namespace nrv::draw
