// Fonts from their files: each face name answers to one font file of the machine's font folder,
// whose glyphs the drawing back-end renders (no desktop font lookup), so that metrics and glyphs
// are the same on every machine. A realized font holds the metrics and the 1-bit glyphs of all
// 256 characters of the system code page; a font is realized when it is first measured or drawn
// with, not when it is made.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/drivers/drawing_backend.h"
#include "platform/include/wingdi.h"

namespace nrv::gdi {

// One face name and the file that answers it; `boldFile` serves weights of 600 and more.
struct FaceFile {
    const char* face;
    const char* file;
    const char* boldFile;  // null: bold is made by drawing each glyph twice, a pixel apart
};
std::span<const FaceFile> FaceTable();
std::filesystem::path FontDirectory();

using draw::Glyph;

struct RealizedFont {
    std::string face;  // the face name that answered (from the table)
    std::string file;
    TEXTMETRIC metrics{};
    bool underline = false;
    bool strikeOut = false;
    std::array<Glyph, 256> glyphs;
    int Advance(unsigned char c) const { return glyphs[c].advance; }
    // The width of a run of characters in this font.
    int Extent(const char* text, int count) const;
};

// The font a logical font comes out as; realized fonts are cached per process. Never null: a
// font file that cannot be read (or a process without its drawing back-end) gives a font without
// glyphs of the asked height.
std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONT& logFont);

}  // namespace nrv::gdi
