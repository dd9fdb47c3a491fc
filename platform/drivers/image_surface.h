// The surface windows, bitmaps and the screen draw into: 32-bit pixels (premultiplied alpha) in
// memory of its own, written directly by the drawing code; shapes, scaling and the PNG form go
// through the drawing back-end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/drivers/drawing_backend.h"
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
    std::uint32_t* Row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * width_; }
    const std::uint32_t* Row(int y) const {
        return pixels_ + static_cast<std::ptrdiff_t>(y) * width_;
    }
    int Stride() const { return width_ * static_cast<int>(sizeof(std::uint32_t)); }
    // The pixels as the drawing back-end takes them.
    draw::Pixels View() { return draw::Pixels{pixels_, width_, height_, Stride()}; }

    // Opaque pixels as COLORREF; transparent ones read as CLR_INVALID.
    COLORREF Pixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    void Fill(const RECT& rect, COLORREF color);
    void Clear();
    // Paints SOURCE over this surface with its top-left corner at AT, inside CLIP.
    void Composite(const ImageSurface& source, POINT at, const RECT& clip);

    // How many surfaces the process holds, for tests that look for one left behind.
    static std::size_t LiveCount();

    // Writes the surface as PNG; false when the file cannot be written.
    bool WritePng(const std::filesystem::path& file);
    // A surface from PNG bytes; null when they are not a PNG.
    static std::unique_ptr<ImageSurface> FromPng(const std::string& bytes);
    static std::unique_ptr<ImageSurface> ReadPng(const std::filesystem::path& file);
    // The same as an uncompressed Netpbm PAM image (RGB_ALPHA), which needs no drawing library:
    // the form small pictures are left in for other processes.
    bool WritePam(const std::filesystem::path& file) const;
    static std::unique_ptr<ImageSurface> ReadPam(const std::filesystem::path& file);

private:
    int width_;
    int height_;
    std::uint32_t* pixels_;  // zeroed on demand by the kernel: a large surface costs what it draws
};

// An opaque pixel in the surface's form from a COLORREF, and back.
std::uint32_t OpaquePixel(COLORREF color);
COLORREF PixelColor(std::uint32_t pixel);

}  // namespace nrv
