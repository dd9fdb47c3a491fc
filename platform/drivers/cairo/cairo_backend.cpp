// The drawing back-end on cairo (shapes, scaling, PDF pages, PNG files) and FreeType (glyphs):
// libnrvdraw.so, which the windows part of the platform loads on its first drawing.
#include <cairo.h>

#include <cmath>
#include <cstring>

#include "platform/drivers/cairo/cairo_pixels.h"
#include "platform/drivers/cairo/face_raster.h"
#include "platform/drivers/cairo/pdf_document.h"
#include "platform/include/threads.h"

namespace nrv::draw {
namespace {

void SetColor(cairo_t* cr, COLORREF color) {
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

// Lays SHAPE's path through the middle of its pixels.
void TracePath(cairo_t* cr, const Outline& shape) {
    // The two points are opposite corners of a box whose right and bottom edges lie just outside
    // the shape, hence the 1 taken off. A box from 0 to 10 gives w 9, centre 5 and radius 4.5, so
    // the outline runs from 0.5 to 9.5, the middles of pixels 0 and 9.
    if (shape.kind == Outline::Kind::Ellipse) {
        if (shape.points.size() < 2) return;
        const POINT from = shape.points[0], to = shape.points[1];
        double w = to.x - from.x - 1, h = to.y - from.y - 1;
        // A box one pixel wide or high leaves the path empty and nothing is drawn; scaling by zero
        // would put the context into an error state, and Done would report a failure.
        if (w <= 0 || h <= 0) return;
        cairo_save(cr);
        cairo_translate(cr, from.x + 0.5 + w / 2, from.y + 0.5 + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The path keeps its shape when the state is restored, but the scale is gone, so a later
        // stroke is equally wide all round instead of being stretched with the ellipse.
        cairo_restore(cr);
        return;
    }
    for (std::size_t i = 0; i < shape.points.size(); ++i) {
        const POINT p = shape.points[i];
        if (i == 0)
            cairo_move_to(cr, p.x + 0.5, p.y + 0.5);
        else
            cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
    }
    // Closing gives a polygon its last edge when stroked. A path left open is still filled as if
    // it were closed.
    if (shape.kind == Outline::Kind::Polygon) cairo_close_path(cr);
}

// A PNG read by cairo as pixels of ours: opaque images come as RGB24, whose top byte is unset.
bool TakePixels(cairo_surface_t* s, int& width, int& height, std::vector<std::uint32_t>& pixels) {
    // The surface is owned here and destroyed on both ways out. Cairo reports a failed read by the
    // surface's status, not by a null pointer.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
    const bool opaque = cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32;
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
        // Cairo's rows may be padded, so each is found by its stride in bytes, while the rows in
        // pixels follow one another without gaps.
        std::memcpy(row, data + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        if (opaque)
            for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
    cairo_surface_destroy(s);
    return width > 0 && height > 0;
}

// The read position in a PNG held in memory; the caller's string is only referred to and must
// outlive the read.
struct PngReader {
    const std::string& bytes;
    std::size_t at = 0;
};

cairo_status_t ReadPngChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // The position never passes the size, so the subtraction cannot wrap. With 10 bytes and at 8,
    // a request for 4 fails without copying anything.
    if (reader->bytes.size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

class CairoBackEnd final : public DrawingBackEnd {
public:
    bool DrawOutline(const Pixels& target, const RECT& clip, const Outline& shape,
                     std::optional<COLORREF> fill, std::optional<Stroke> stroke) override {
        cairo_surface_t* surface = CairoSurface(target);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
        // Clipping also empties the current path, so the clip rectangle does not become part of
        // the shape traced next.
        cairo_clip(cr);
        TracePath(cr, shape);
        if (fill) {
            SetColor(cr, *fill);
            // The path is kept for the stroke, which comes second so that the border lies over the
            // fill.
            cairo_fill_preserve(cr);
        }
        if (stroke) {
            SetColor(cr, stroke->color);
            cairo_set_line_width(cr, stroke->width);
            cairo_stroke(cr);
        }
        return Done(cr, surface);
    }

    bool DrawScaled(const Pixels& target, const Pixels& picture,
                    const Placement& placement) override {
        cairo_surface_t* surface = CairoSurface(target);
        cairo_surface_t* source = CairoSurface(picture);
        cairo_t* cr = cairo_create(surface);
        // Moving before scaling keeps the placement in target pixels: with x 10 and scaleX 2,
        // source column 3 covers target columns 16 and 17.
        cairo_translate(cr, placement.x, placement.y);
        cairo_scale(cr, placement.scaleX, placement.scaleY);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        // The context holds its own reference to the source, so giving up this one early is fine;
        // Done releases the last.
        cairo_surface_destroy(source);
        return Done(cr, surface);
    }

    bool WritePng(const Pixels& image, const std::filesystem::path& file) override {
        cairo_surface_t* surface = CairoSurface(image);
        const bool written =
            cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!written) SetLastError(ERROR_WRITE_FAULT);
        return written;
    }

    bool ReadPng(const std::string& bytes, int& width, int& height,
                 std::vector<std::uint32_t>& pixels) override {
        PngReader reader{bytes};
        if (TakePixels(cairo_image_surface_create_from_png_stream(ReadPngChunk, &reader), width,
                       height, pixels))
            return true;
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }

    bool RasterFace(const std::string& file, LONG height, bool doubled,
                    const std::array<char32_t, 256>& codes, FaceRaster& face) override {
        if (RasterFaceFromFile(file, height, doubled, codes, face)) return true;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }

    std::unique_ptr<PrintedDocument> StartDocument(int dpi, int width, int height) override {
        return std::make_unique<PdfDocument>(dpi, width, height);
    }

private:
    // Ends a drawing on a surface over pixels: what was drawn is in them afterwards.
    static bool Done(cairo_t* cr, cairo_surface_t* surface) {
        // Cairo's errors stick to the context, so one check covers each earlier call, including a
        // surface that could not be made. It has to come before the context is destroyed.
        const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        if (!drawn) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return drawn;
    }
};

}  // namespace
}  // namespace nrv::draw

// The plain C name lets the library's loader find this by dlsym. Repeated calls return the same
// object, which the caller must not delete.
extern "C" __attribute__((visibility("default"))) nrv::draw::DrawingBackEnd* NrvDrawingBackEnd() {
    static auto* backEnd = new nrv::draw::CairoBackEnd;  // outlives every thread's clean-up
    return backEnd;
}
