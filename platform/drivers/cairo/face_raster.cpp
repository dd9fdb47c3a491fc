/*
 * Turns one font file and a table of 256 character codes into one-byte-per-pixel black-and-white
 * glyphs and the metrics of the face. The size is settled first, since both the metrics and the
 * rendering depend on it; then each non-zero code is rendered and, if asked, thickened. All calls
 * share one FreeType library and take turns on its lock from opening the face to closing it.
 */
#include "platform/drivers/cairo/face_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace nrv::draw {
namespace {

struct FreeType {
    std::mutex lock;
    FT_Library library = nullptr;
    FreeType() {
        // A failed start leaves the library null, and each later request for a face then returns
        // false.
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
};
FreeType& Engine() {
    static auto* engine = new FreeType;  // outlives every thread's clean-up
    return *engine;
}

// Bitmap faces come in fixed strikes: the one whose em (its ascent, as the era's raster fonts
// measure it) is nearest the asked character height, or whose cell is nearest the asked cell
// height; ties go to the smaller.
void ChooseStrike(FT_Face face, LONG height) {
    int best = 0;
    long bestDiff = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        FT_Select_Size(face, i);
        // FreeType gives these in 64ths of a pixel, so 832 becomes 13. They belong to the selected
        // strike, which is why each one is selected before it is measured.
        long cell = face->size->metrics.height >> 6, ascent = face->size->metrics.ascender >> 6;
        // A negative height asks for the em, so -13 against an ascent of 12 differs by 1; a
        // positive one is compared with the whole cell.
        long diff = height < 0 ? std::labs(ascent + height) : std::labs(cell - height);
        if (bestDiff < 0 || diff < bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    // The loop leaves the last strike selected, so the chosen one must be selected again before
    // metrics are read or glyphs loaded.
    FT_Select_Size(face, best);
}

void SizeFace(FT_Face face, LONG height, FaceRaster& raster) {
    if (height == 0) height = -11;  // the era's 8-point text
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
        ChooseStrike(face, height);
        raster.ascent = face->size->metrics.ascender >> 6;
        raster.descent = -(face->size->metrics.descender >> 6);
        // The em of a strike is taken to be its ascent, so what the cell has beyond the em is
        // exactly the descent.
        raster.internalLeading = raster.descent;
        return;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double ascentUnits = os2 ? os2->usWinAscent : face->ascender;
    double descentUnits = os2 ? os2->usWinDescent : -face->descender;
    // A positive height is the whole cell and is cut down to the em. With 2048 units per em,
    // ascent 1854 and descent 434, height 16 gives 14.3, rounded to 14; ascent and descent then
    // round up to 13 and 3, leaving an internal leading of 2.
    double em = height < 0 ? -height : height * face->units_per_EM / (ascentUnits + descentUnits);
    auto pixels = static_cast<FT_UInt>(std::lround(em));
    FT_Set_Pixel_Sizes(face, 0, std::max<FT_UInt>(pixels, 1));
    raster.ascent = static_cast<LONG>(std::ceil(ascentUnits * pixels / face->units_per_EM));
    raster.descent = static_cast<LONG>(std::ceil(descentUnits * pixels / face->units_per_EM));
    raster.internalLeading = raster.ascent + raster.descent - static_cast<LONG>(pixels);
}

Glyph Embolden(const Glyph& g) {
    Glyph bold = g;
    // Each set pixel is repeated one to the right, so a row 101 becomes 1111. The extra column
    // keeps the copy of the last pixel inside its own row.
    bold.width = g.width + 1;
    bold.advance = g.advance + 1;
    bold.bits.assign(static_cast<std::size_t>(bold.width) * bold.rows, 0);
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.bits[static_cast<std::size_t>(y) * g.width + x]) {
                bold.bits[static_cast<std::size_t>(y) * bold.width + x] = 1;
                bold.bits[static_cast<std::size_t>(y) * bold.width + x + 1] = 1;
            }
    return bold;
}

Glyph RenderGlyph(FT_Face face, char32_t code, bool emboldenByDoubling) {
    Glyph g;
    // A character the font lacks gives index 0, so the font's own missing-character glyph is
    // rendered.
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
        return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.advance = static_cast<int>(slot->advance.x >> 6);
    g.bits.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            // One-bit rows are packed with the leftmost pixel in the highest bit: x 10 is bit 5 of
            // byte 1.
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                          : row[x] >= 128;
            g.bits[static_cast<std::size_t>(y) * g.width + x] = on ? 1 : 0;
        }
    }
    return emboldenByDoubling ? Embolden(g) : g;
}

}  // namespace

bool RasterFaceFromFile(const std::string& file, LONG height, bool doubled,
                        const std::array<char32_t, 256>& codes, FaceRaster& raster) {
    FreeType& engine = Engine();
    std::lock_guard lock(engine.lock);
    FT_Face face = nullptr;
    if (!engine.library || FT_New_Face(engine.library, file.c_str(), 0, &face) != 0) return false;
    SizeFace(face, height, raster);
    // A bold face of its own (the System font's strikes are drawn bold) is not made bolder.
    const bool doubling = doubled && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    // Entries whose code is 0 are skipped, leaving their glyphs as the caller passed them.
    for (std::size_t c = 0; c < codes.size(); ++c)
        if (codes[c] != 0) raster.glyphs[c] = RenderGlyph(face, codes[c], doubling);
    raster.fixedWidth = FT_IS_FIXED_WIDTH(face);
    FT_Done_Face(face);
    return true;
}

}  // namespace nrv::draw
