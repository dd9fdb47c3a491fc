// The image drawing back-end: a surface of 32-bit pixels (premultiplied alpha, as cairo keeps
// them) that windows, bitmaps and the screen draw into, and its PNG form.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

class ImageSurface {
public:
    // A surface of at least 1 x 1 pixels, fully transparent.
    ImageSurface(int width, int height);
    ~ImageSurface();
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    cairo_surface_t* Cairo() const { return surface_; }

    // Direct pixel access: call Flush before reading or writing, MarkDirty after writing.
    void Flush();
    void MarkDirty();
    std::uint32_t* Row(int y);
    int Stride() const;

    // Opaque pixels as COLORREF; transparent ones read as CLR_INVALID.
    COLORREF Pixel(int x, int y);
    void SetPixel(int x, int y, COLORREF color);
    void Fill(const RECT& rect, COLORREF color);
    void Clear();

    // How many surfaces the process holds, for tests that look for one left behind.
    static std::size_t LiveCount();

    // Writes the surface as PNG; false when the file cannot be written.
    bool WritePng(const std::filesystem::path& file);
    // A surface from PNG bytes; null when they are not a PNG.
    static std::unique_ptr<ImageSurface> FromPng(const std::string& bytes);
    static std::unique_ptr<ImageSurface> ReadPng(const std::filesystem::path& file);

private:
    explicit ImageSurface(cairo_surface_t* adopted);
    static std::unique_ptr<ImageSurface> AdoptPng(cairo_surface_t* png);
    int width_;
    int height_;
    cairo_surface_t* surface_;
};

// An opaque pixel in the surface's form from a COLORREF, and back.
std::uint32_t OpaquePixel(COLORREF color);
COLORREF PixelColor(std::uint32_t pixel);

}  // namespace nrv
