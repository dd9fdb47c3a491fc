// Glyphs from font files with FreeType, each face loaded from its file directly (no desktop font
// lookup), so that metrics and glyphs are the same on every machine.
#pragma once

#include "platform/drivers/drawing_backend.h"

namespace nrv::draw {

bool RasterFaceFromFile(const std::string& file, LONG height, bool doubled,
                        const std::array<char32_t, 256>& codes, FaceRaster& face);

}  // namespace nrv::draw
