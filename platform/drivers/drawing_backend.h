// The drawing back-end: the few drawing operations that need the image, font and document
// libraries (outlined shapes, scaled pictures, PNG files, glyphs from font files, printed PDF
// pages), behind one interface. The real back-end is a library of its own (libnrvdraw.so), loaded
// on the first call that needs it, so that a process that never draws never maps those
// libraries. When it cannot be loaded every operation fails with ERROR_MOD_NOT_FOUND, and the
// drawing calls made of them fail as GDI calls fail.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/include/wingdi.h"

namespace nrv::draw {

// Pixels the back-end draws on or reads: 32 bits each, premultiplied alpha, rows STRIDE bytes
// apart.
struct Pixels {
    std::uint32_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// A shape in device pixels: a line or closed polygon through POINTS, or the ellipse inside the
// box from POINTS[0] to POINTS[1].
struct Outline {
    enum class Kind { Line, Polygon, Ellipse };
    Kind kind = Kind::Line;
    std::vector<POINT> points;
};
struct Stroke {
    COLORREF color = 0;
    int width = 1;
};

// Where a picture lands: its top-left corner and its scale on each axis.
struct Placement {
    double x = 0;
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
};

// One character's 1-bit picture.
struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<unsigned char> bits;  // width * rows, 1 where the glyph is inked
};

// A font file's face at one height: the cell's metrics and the glyphs of the 256 characters
// whose code points the caller gives (no glyph where the code point is 0).
struct FaceRaster {
    LONG ascent = 0;
    LONG descent = 0;
    LONG internalLeading = 0;
    bool fixedWidth = false;
    std::array<Glyph, 256> glyphs;
};

// Text on a printed page: runs of UTF-8 at their pen positions on one baseline, in the face of
// FONTFILE at SIZE pixels to the em.
struct PrintedText {
    std::string fontFile;
    double size = 0;
    COLORREF color = 0;
    double baseline = 0;
    std::vector<std::pair<LONG, std::string>> runs;
};

// A printed document: pages drawn in device pixels from the sheet's corner shifted by ORIGIN,
// inside CLIP (shifted as well), kept until Finish gives the PDF.
class PrintedDocument {
public:
    virtual ~PrintedDocument() = default;
    // Opens a page if none is open; false once the document is finished.
    virtual bool OpenPage() = 0;
    virtual void EndPage() = 0;
    virtual bool Fill(POINT origin, const RECT& clip, const RECT& rect, COLORREF color) = 0;
    virtual bool Text(POINT origin, const RECT& clip, const PrintedText& text) = 0;
    // The pages drawn (one copy).
    virtual int Pages() const = 0;
    // Ends the document: its PDF bytes with COPIES copies of its pages, collated (1 2 1 2) or
    // not (1 1 2 2); an empty document still has one blank page, as a printer would eject.
    virtual std::string Finish(int copies, bool collate) = 0;
};

class DrawingBackEnd {
public:
    virtual ~DrawingBackEnd() = default;
    // Fills (FILL) and outlines (STROKE) a shape inside CLIP, without anti-aliasing, so that
    // edges fall on whole pixels as the era's drawing does.
    virtual bool DrawOutline(const Pixels& target, const RECT& clip, const Outline& shape,
                             std::optional<COLORREF> fill, std::optional<Stroke> stroke) = 0;
    // Paints PICTURE over TARGET at PLACEMENT, smoothly scaled.
    virtual bool DrawScaled(const Pixels& target, const Pixels& picture,
                            const Placement& placement) = 0;
    virtual bool WritePng(const Pixels& image, const std::filesystem::path& file) = 0;
    // The pixels of a PNG image, made opaque when it has no alpha; false when BYTES are not one.
    virtual bool ReadPng(const std::string& bytes, int& width, int& height,
                         std::vector<std::uint32_t>& pixels) = 0;
    // The face of FILE at HEIGHT (negative: the character height, positive: the cell's, as a
    // LOGFONT's); DOUBLED makes each glyph bold by inking it twice, a pixel apart, unless the
    // face is bold of its own.
    virtual bool RasterFace(const std::string& file, LONG height, bool doubled,
                            const std::array<char32_t, 256>& codes, FaceRaster& face) = 0;
    // A document of sheets of WIDTH x HEIGHT device pixels at DPI pixels per inch; null when
    // none can be made.
    virtual std::unique_ptr<PrintedDocument> StartDocument(int dpi, int width, int height) = 0;
};

// The back-end of this process: libnrvdraw.so beside this library, loaded the first time it is
// asked for; one that fails every operation when that library cannot be loaded.
DrawingBackEnd& Drawing();
// The back-end in LIBRARY (null, with the loader's reason in WHY, when it cannot be loaded);
// Drawing() loads the one beside this library with it.
DrawingBackEnd* LoadDrawingBackEnd(const std::filesystem::path& library, std::string& why);
// The back-end that fails every operation with ERROR_MOD_NOT_FOUND.
DrawingBackEnd& MissingDrawingBackEnd();

// The function libnrvdraw.so gives its back-end by.
inline constexpr const char* kBackEndEntry = "NrvDrawingBackEnd";
using BackEndEntry = DrawingBackEnd* (*)();

}  // namespace nrv::draw
