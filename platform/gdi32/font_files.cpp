#include "platform/gdi32/font_files.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/base/codepage.h"

namespace nrv::gdi {
namespace {

// The era's faces, each answered by the metric-compatible file Debian's fonts-wine installs.
const std::vector<FaceFile> kFaces = {
    {"MS Sans Serif", "ms_sans_serif.ttf", nullptr},
    {"MS Shell Dlg", "ms_sans_serif.ttf", nullptr},
    {"Helv", "ms_sans_serif.ttf", nullptr},
    {"System", "system.ttf", nullptr},
    {"Small Fonts", "small_fonts.ttf", nullptr},
    {"Courier", "courier.ttf", nullptr},
    {"Courier New", "courier.ttf", nullptr},
    {"Fixedsys", "fixedsys.ttf", nullptr},
    {"Tahoma", "tahoma.ttf", "tahomabd.ttf"},
    {"Marlett", "marlett.ttf", nullptr},
    {"Symbol", "symbol.ttf", nullptr},
    {"Wingdings", "wingding.ttf", nullptr},
};

bool SameFace(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A face not in the table: fixed-pitch and modern fonts get Courier, others the scalable
// Tahoma, which has every size.
const FaceFile& ChooseFace(const LOGFONT& lf) {
    std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    if (name.empty()) return kFaces[0];
    for (const auto& f : kFaces)
        if (SameFace(name, f.face)) return f;
    bool fixed =
        (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    for (const auto& f : kFaces)
        if (std::strcmp(f.face, fixed ? "Courier" : "Tahoma") == 0) return f;
    return kFaces[0];
}

char32_t CodePoint(unsigned char c) {
    std::string utf8 = Cp1252ToUtf8(std::string(1, static_cast<char>(c)));
    auto b = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() == 1) return b[0];
    if (utf8.size() == 2) return ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
    if (utf8.size() == 3) return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    return U'?';
}

struct FreeType {
    std::mutex lock;
    FT_Library library = nullptr;
    std::map<std::tuple<std::string, LONG, LONG, bool, bool, bool>,
             std::shared_ptr<const RealizedFont>>
        cache;
    FreeType() { FT_Init_FreeType(&library); }
};
FreeType& Engine() {
    static auto* engine = new FreeType;  // outlives every thread's clean-up
    return *engine;
}

// Bitmap faces come in fixed strikes: the one whose em (its ascent, as the era's raster fonts
// measure it) is nearest the asked character height, or whose cell is nearest the asked cell
// height; ties go to the smaller.
int ChooseStrike(FT_Face face, LONG height) {
    int best = 0;
    long bestDiff = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        FT_Select_Size(face, i);
        long cell = face->size->metrics.height >> 6, ascent = face->size->metrics.ascender >> 6;
        long diff = height < 0 ? std::labs(ascent + height) : std::labs(cell - height);
        if (bestDiff < 0 || diff < bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    FT_Select_Size(face, best);
    return best;
}

void SizeFace(FT_Face face, LONG height, TEXTMETRIC& tm) {
    if (height == 0) height = -11;  // the era's 8-point text
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
        ChooseStrike(face, height);
        tm.tmAscent = face->size->metrics.ascender >> 6;
        tm.tmDescent = -(face->size->metrics.descender >> 6);
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = tm.tmDescent;
        return;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double ascentUnits = os2 ? os2->usWinAscent : face->ascender;
    double descentUnits = os2 ? os2->usWinDescent : -face->descender;
    double em = height < 0 ? -height : height * face->units_per_EM / (ascentUnits + descentUnits);
    auto pixels = static_cast<FT_UInt>(std::lround(em));
    FT_Set_Pixel_Sizes(face, 0, std::max<FT_UInt>(pixels, 1));
    tm.tmAscent = static_cast<LONG>(std::ceil(ascentUnits * pixels / face->units_per_EM));
    tm.tmDescent = static_cast<LONG>(std::ceil(descentUnits * pixels / face->units_per_EM));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - static_cast<LONG>(pixels);
}

Glyph RenderGlyph(FT_Face face, char32_t code, bool emboldenByDoubling) {
    Glyph g;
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
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                          : row[x] >= 128;
            g.bits[static_cast<std::size_t>(y) * g.width + x] = on ? 1 : 0;
        }
    }
    if (emboldenByDoubling) {
        Glyph bold = g;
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
    return g;
}

std::shared_ptr<const RealizedFont> Realize(FreeType& engine, const LOGFONT& lf) {
    const FaceFile& chosen = ChooseFace(lf);
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const char* fileName = bold && chosen.boldFile ? chosen.boldFile : chosen.file;
    auto font = std::make_shared<RealizedFont>();
    font->face = chosen.face;
    font->file = (FontDirectory() / fileName).string();
    font->underline = lf.lfUnderline != 0;
    font->strikeOut = lf.lfStrikeOut != 0;
    TEXTMETRIC& tm = font->metrics;
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmCharSet = ANSI_CHARSET;
    FT_Face face = nullptr;
    if (FT_New_Face(engine.library, font->file.c_str(), 0, &face) != 0) {
        tm.tmHeight = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight ? lf.lfHeight : 13);
        tm.tmAscent = tm.tmHeight;
        return font;
    }
    SizeFace(face, lf.lfHeight, tm);
    // A bold face of its own (the System font's strikes are drawn bold) is not made bolder.
    bool doubled = bold && !chosen.boldFile && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    for (int c = 0; c < 256; ++c) {
        if (c < 0x20) continue;  // control characters have no glyph and no width here
        font->glyphs[c] = RenderGlyph(face, CodePoint(static_cast<unsigned char>(c)), doubled);
    }
    for (int c = 0x20; c < 256; ++c)
        tm.tmMaxCharWidth = std::max<LONG>(tm.tmMaxCharWidth, font->glyphs[c].advance);
    tm.tmAveCharWidth = font->glyphs['x'].advance;
    tm.tmPitchAndFamily = FT_IS_FIXED_WIDTH(face) ? FF_MODERN : (FF_SWISS | TMPF_FIXED_PITCH);
    FT_Done_Face(face);
    return font;
}

}  // namespace

const std::vector<FaceFile>& FaceTable() {
    return kFaces;
}

std::filesystem::path FontDirectory() {
    return "/usr/share/wine/fonts";
}

int RealizedFont::Extent(const char* text, int count) const {
    int width = 0;
    for (int i = 0; i < count; ++i) width += Advance(static_cast<unsigned char>(text[i]));
    return width;
}

std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONT& logFont) {
    FreeType& engine = Engine();
    auto key =
        std::make_tuple(std::string(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE)),
                        logFont.lfHeight, logFont.lfWeight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL,
                        logFont.lfItalic != 0, logFont.lfUnderline != 0, logFont.lfStrikeOut != 0);
    std::get<0>(key) = ChooseFace(logFont).face;
    std::lock_guard lock(engine.lock);
    auto it = engine.cache.find(key);
    if (it != engine.cache.end()) return it->second;
    auto font = Realize(engine, logFont);
    engine.cache.emplace(key, font);
    return font;
}

}  // namespace nrv::gdi
