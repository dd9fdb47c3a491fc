#include "platform/gdi32/font_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

#include "platform/base/codepage.h"
#include "platform/drivers/drawing_backend.h"

namespace nrv::gdi {
namespace {

// The era's faces, each answered by the metric-compatible file Debian's fonts-wine installs.
// Never destroyed: a thread may still draw text while the process ends.
constexpr FaceFile kFaces[] = {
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
        if (std::string_view(f.face) == (fixed ? "Courier" : "Tahoma")) return f;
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

struct RealizedFonts {
    std::mutex lock;
    std::map<std::tuple<std::string, LONG, LONG, bool, bool, bool>,
             std::shared_ptr<const RealizedFont>>
        cache;
};
RealizedFonts& Cache() {
    static auto* cache = new RealizedFonts;  // outlives every thread's clean-up
    return *cache;
}

// The code points of the system code page's characters; control characters have no glyph and
// no width here.
const std::array<char32_t, 256>& CodePageCharacters() {
    static const std::array<char32_t, 256> codes = [] {
        std::array<char32_t, 256> all{};
        for (int c = 0x20; c < 256; ++c) all[c] = CodePoint(static_cast<unsigned char>(c));
        return all;
    }();
    return codes;
}

std::shared_ptr<const RealizedFont> Realize(const LOGFONT& lf) {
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
    draw::FaceRaster raster;
    if (!draw::Drawing().RasterFace(font->file, lf.lfHeight, bold && !chosen.boldFile,
                                    CodePageCharacters(), raster)) {
        tm.tmHeight = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight ? lf.lfHeight : 13);
        tm.tmAscent = tm.tmHeight;
        return font;
    }
    tm.tmAscent = raster.ascent;
    tm.tmDescent = raster.descent;
    tm.tmHeight = raster.ascent + raster.descent;
    tm.tmInternalLeading = raster.internalLeading;
    font->glyphs = std::move(raster.glyphs);
    for (int c = 0x20; c < 256; ++c)
        tm.tmMaxCharWidth = std::max<LONG>(tm.tmMaxCharWidth, font->glyphs[c].advance);
    tm.tmAveCharWidth = font->glyphs['x'].advance;
    tm.tmPitchAndFamily = raster.fixedWidth ? FF_MODERN : (FF_SWISS | TMPF_FIXED_PITCH);
    return font;
}

}  // namespace

std::span<const FaceFile> FaceTable() {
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
    RealizedFonts& fonts = Cache();
    auto key =
        std::make_tuple(std::string(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE)),
                        logFont.lfHeight, logFont.lfWeight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL,
                        logFont.lfItalic != 0, logFont.lfUnderline != 0, logFont.lfStrikeOut != 0);
    std::get<0>(key) = ChooseFace(logFont).face;
    std::lock_guard lock(fonts.lock);
    auto it = fonts.cache.find(key);
    if (it != fonts.cache.end()) return it->second;
    auto font = Realize(logFont);
    fonts.cache.emplace(key, font);
    return font;
}

}  // namespace nrv::gdi
