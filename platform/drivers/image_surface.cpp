#include "platform/drivers/image_surface.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "platform/include/wingdi.h"

namespace nrv {
namespace {

std::atomic<std::size_t> g_liveSurfaces{0};

// A channel times an alpha, both out of 255, rounded as the image library rounds it.
std::uint32_t MultiplyChannel(std::uint32_t channel, std::uint32_t alpha) {
    std::uint32_t t = channel * alpha + 0x80;
    return ((t >> 8) + t) >> 8;
}

// SOURCE over DEST, both premultiplied.
std::uint32_t Over(std::uint32_t source, std::uint32_t dest) {
    const std::uint32_t alpha = source >> 24;
    if (alpha == 0xFF) return source;
    if (alpha == 0) return dest;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t c =
            ((source >> shift) & 0xFF) + MultiplyChannel((dest >> shift) & 0xFF, 0xFF - alpha);
        out |= std::min<std::uint32_t>(c, 0xFF) << shift;
    }
    return out;
}

// A PAM image's straight colour channel and the surface's premultiplied one, rounded as the PNG
// form rounds them, so that a picture comes back as it left.
std::uint32_t Straight(std::uint32_t channel, std::uint32_t alpha) {
    return alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha;
}

constexpr int kMaxPamSide = 4096;

}  // namespace

std::uint32_t OpaquePixel(COLORREF color) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

COLORREF PixelColor(std::uint32_t pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

ImageSurface::ImageSurface(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::uint32_t*>(
          std::calloc(static_cast<std::size_t>(width_) * height_, sizeof(std::uint32_t)))) {
    if (!pixels_) throw std::bad_alloc();
    ++g_liveSurfaces;
}

ImageSurface::~ImageSurface() {
    std::free(pixels_);
    --g_liveSurfaces;
}

std::size_t ImageSurface::LiveCount() {
    return g_liveSurfaces.load();
}

COLORREF ImageSurface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    std::uint32_t p = Row(y)[x];
    if ((p >> 24) == 0) return CLR_INVALID;
    return PixelColor(p);
}

void ImageSurface::SetPixel(int x, int y, COLORREF color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Row(y)[x] = OpaquePixel(color);
}

void ImageSurface::Fill(const RECT& rect, COLORREF color) {
    int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, width_);
    int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, height_);
    if (left >= right || top >= bottom) return;
    std::uint32_t p = OpaquePixel(color);
    for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, p);
}

void ImageSurface::Clear() {
    std::memset(pixels_, 0, static_cast<std::size_t>(width_) * height_ * sizeof(std::uint32_t));
}

void ImageSurface::Composite(const ImageSurface& source, POINT at, const RECT& clip) {
    const LONG left = std::max<LONG>({clip.left, at.x, 0});
    const LONG top = std::max<LONG>({clip.top, at.y, 0});
    const LONG right = std::min<LONG>({clip.right, at.x + source.Width(), width_});
    const LONG bottom = std::min<LONG>({clip.bottom, at.y + source.Height(), height_});
    for (LONG y = top; y < bottom; ++y) {
        const std::uint32_t* from = source.Row(static_cast<int>(y - at.y));
        std::uint32_t* to = Row(static_cast<int>(y));
        for (LONG x = left; x < right; ++x) to[x] = Over(from[x - at.x], to[x]);
    }
}

bool ImageSurface::WritePng(const std::filesystem::path& file) {
    return draw::Drawing().WritePng(View(), file);
}

std::unique_ptr<ImageSurface> ImageSurface::FromPng(const std::string& bytes) {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (!draw::Drawing().ReadPng(bytes, width, height, pixels)) return nullptr;
    auto surface = std::make_unique<ImageSurface>(width, height);
    std::copy(pixels.begin(), pixels.end(), surface->pixels_);
    return surface;
}

std::unique_ptr<ImageSurface> ImageSurface::ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    return FromPng(std::string(std::istreambuf_iterator<char>(in), {}));
}

bool ImageSurface::WritePam(const std::filesystem::path& file) const {
    std::string bytes = "P7\nWIDTH " + std::to_string(width_) + "\nHEIGHT " +
                        std::to_string(height_) +
                        "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    bytes.reserve(bytes.size() + static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = Row(y)[x], alpha = p >> 24;
            for (int shift : {16, 8, 0})
                bytes.push_back(static_cast<char>(Straight((p >> shift) & 0xFF, alpha)));
            bytes.push_back(static_cast<char>(alpha));
        }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::unique_ptr<ImageSurface> ImageSurface::ReadPam(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic, word;
    int width = 0, height = 0, depth = 0, maxval = 0;
    std::string tupleType;
    if (!(in >> magic) || magic != "P7") return nullptr;
    while (in >> word && word != "ENDHDR") {
        if (word == "WIDTH")
            in >> width;
        else if (word == "HEIGHT")
            in >> height;
        else if (word == "DEPTH")
            in >> depth;
        else if (word == "MAXVAL")
            in >> maxval;
        else if (word == "TUPLTYPE")
            in >> tupleType;
    }
    if (word != "ENDHDR" || in.get() != '\n' || width < 1 || height < 1 || width > kMaxPamSide ||
        height > kMaxPamSide || depth != 4 || maxval != 255 || tupleType != "RGB_ALPHA")
        return nullptr;
    std::string bytes(static_cast<std::size_t>(width) * height * 4, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return nullptr;
    auto surface = std::make_unique<ImageSurface>(width, height);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, b += 4) {
            const std::uint32_t alpha = b[3];
            surface->Row(y)[x] = alpha << 24 | MultiplyChannel(b[0], alpha) << 16 |
                                 MultiplyChannel(b[1], alpha) << 8 | MultiplyChannel(b[2], alpha);
        }
    return surface;
}

}  // namespace nrv
