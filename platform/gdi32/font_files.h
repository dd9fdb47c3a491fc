// Fonts from their files: each face name answers to one font file of the machine's font folder,
// loaded with FreeType directly (no desktop font lookup), so that metrics and glyphs are the same
// on every machine. A realized font holds the metrics and the 1-bit glyphs of all 256 characters
// of the system code page.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/include/wingdi.h"

namespace nrv::gdi {

// One face name and the file that answers it; `boldFile` serves weights of 600 and more.
struct FaceFile {
    const char* face;
    const char* file;
    const char* boldFile;  // null: bold is made by drawing each glyph twice, a pixel apart
};
const std::vector<FaceFile>& FaceTable();
std::filesystem::path FontDirectory();

struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<unsigned char> bits;  // width * rows, 1 where the glyph is inked
};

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
// font file that cannot be read gives a font without glyphs of the asked height.
std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONT& logFont);

}  // namespace nrv::gdi
