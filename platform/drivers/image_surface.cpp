#include "platform/drivers/image_surface.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/include/wingdi.h"

namespace nrv {
namespace {

struct PngReader {
    const std::string& bytes;
    std::size_t at = 0;
};

cairo_status_t ReadPngChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->bytes.size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::uint32_t OpaquePixel(COLORREF color) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

COLORREF PixelColor(std::uint32_t pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

namespace {
std::atomic<std::size_t> g_liveSurfaces{0};
}  // namespace

ImageSurface::ImageSurface(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)) {
    ++g_liveSurfaces;
}

ImageSurface::ImageSurface(cairo_surface_t* adopted)
    : width_(cairo_image_surface_get_width(adopted)),
      height_(cairo_image_surface_get_height(adopted)),
      surface_(adopted) {
    ++g_liveSurfaces;
}

ImageSurface::~ImageSurface() {
    cairo_surface_destroy(surface_);
    --g_liveSurfaces;
}

std::size_t ImageSurface::LiveCount() {
    return g_liveSurfaces.load();
}

void ImageSurface::Flush() {
    cairo_surface_flush(surface_);
}

void ImageSurface::MarkDirty() {
    cairo_surface_mark_dirty(surface_);
}

std::uint32_t* ImageSurface::Row(int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_) +
                                            static_cast<std::ptrdiff_t>(y) * Stride());
}

int ImageSurface::Stride() const {
    return cairo_image_surface_get_stride(surface_);
}

COLORREF ImageSurface::Pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    Flush();
    std::uint32_t p = Row(y)[x];
    if ((p >> 24) == 0) return CLR_INVALID;
    return PixelColor(p);
}

void ImageSurface::SetPixel(int x, int y, COLORREF color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Flush();
    Row(y)[x] = OpaquePixel(color);
    MarkDirty();
}

void ImageSurface::Fill(const RECT& rect, COLORREF color) {
    int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, width_);
    int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, height_);
    if (left >= right || top >= bottom) return;
    Flush();
    std::uint32_t p = OpaquePixel(color);
    for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, p);
    MarkDirty();
}

void ImageSurface::Clear() {
    Flush();
    for (int y = 0; y < height_; ++y) std::fill(Row(y), Row(y) + width_, 0u);
    MarkDirty();
}

bool ImageSurface::WritePng(const std::filesystem::path& file) {
    Flush();
    return cairo_surface_write_to_png(surface_, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::unique_ptr<ImageSurface> ImageSurface::AdoptPng(cairo_surface_t* s) {
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32)
        return std::unique_ptr<ImageSurface>(new ImageSurface(s));
    // Opaque PNGs come as RGB24: draw them onto a surface of ours.
    auto copy = std::make_unique<ImageSurface>(cairo_image_surface_get_width(s),
                                               cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(copy->Cairo());
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return copy;
}

std::unique_ptr<ImageSurface> ImageSurface::FromPng(const std::string& bytes) {
    PngReader reader{bytes};
    return AdoptPng(cairo_image_surface_create_from_png_stream(ReadPngChunk, &reader));
}

std::unique_ptr<ImageSurface> ImageSurface::ReadPng(const std::filesystem::path& file) {
    return AdoptPng(cairo_image_surface_create_from_png(file.c_str()));
}

}  // namespace nrv
