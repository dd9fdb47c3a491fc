#include "win32/host/resource_images.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nrvrc {
namespace {

// The era's 16 colours in palette-letter order, as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr int kClear = -1;
constexpr int kButtonFace = 7;

struct Picture {
    int width = 0;
    std::vector<std::vector<int>> rows;  // palette indexes or kClear, top row first
    int Height() const { return static_cast<int>(rows.size()); }
};

int PaletteIndex(char letter, const std::filesystem::path& file) {
    if (letter == '.') return kClear;
    if (letter >= '0' && letter <= '9') return letter - '0';
    if (letter >= 'A' && letter <= 'F') return letter - 'A' + 10;
    throw std::runtime_error(file.string() + ": not a palette letter: " + std::string(1, letter));
}

Picture ReadPicture(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    Picture picture;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (picture.rows.empty()) picture.width = static_cast<int>(line.size());
        if (static_cast<int>(line.size()) != picture.width)
            throw std::runtime_error(file.string() + ": rows of different lengths");
        std::vector<int> row;
        for (char c : line) row.push_back(PaletteIndex(c, file));
        picture.rows.push_back(std::move(row));
    }
    if (picture.rows.empty()) throw std::runtime_error(file.string() + ": no rows");
    return picture;
}

class Bytes {
public:
    void U8(std::uint32_t v) { data_.push_back(static_cast<char>(v & 0xFF)); }
    void U16(std::uint32_t v) { U8(v), U8(v >> 8); }
    void U32(std::uint32_t v) { U16(v), U16(v >> 16); }
    std::size_t Size() const { return data_.size(); }
    void Append(const Bytes& other) {
        data_.insert(data_.end(), other.data_.begin(), other.data_.end());
    }
    void WriteTo(const std::filesystem::path& file) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(data_.data(), static_cast<std::streamsize>(data_.size()));
        if (!out) throw std::runtime_error("cannot write " + file.string());
    }

private:
    std::vector<char> data_;
};

int RowBytes(int width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

void InfoHeader(Bytes& out, int width, int height) {
    out.U32(40);
    out.U32(static_cast<std::uint32_t>(width));
    out.U32(static_cast<std::uint32_t>(height));
    out.U16(1);  // planes
    out.U16(4);  // bits per pixel
    out.U32(0);  // BI_RGB
    out.U32(0);
    out.U32(0), out.U32(0);
    out.U32(16), out.U32(0);
    for (std::uint32_t rgb : kPalette) out.U32(rgb);  // B, G, R, 0 in little-endian order
}

// The colour rows bottom-up, clear pixels as FILL.
void ColourRows(Bytes& out, const Picture& p, int fill) {
    for (int y = p.Height() - 1; y >= 0; --y) {
        int written = 0;
        for (int x = 0; x < p.width; x += 2) {
            auto at = [&](int i) {
                return i < p.width && p.rows[y][i] != kClear ? p.rows[y][i] : fill;
            };
            out.U8(static_cast<std::uint32_t>(at(x) << 4 | at(x + 1)));
            ++written;
        }
        for (; written < RowBytes(p.width, 4); ++written) out.U8(0);
    }
}

// The transparency mask rows bottom-up: 1 where clear.
void MaskRows(Bytes& out, const Picture& p) {
    for (int y = p.Height() - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(RowBytes(p.width, 1)), 0);
        for (int x = 0; x < p.width; ++x)
            if (p.rows[y][x] == kClear) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        for (auto b : row) out.U8(b);
    }
}

}  // namespace

void WriteIconFile(const std::filesystem::path& pixels, const std::filesystem::path& ico) {
    const Picture p = ReadPicture(pixels);
    Bytes image;
    InfoHeader(image, p.width, p.Height() * 2);  // colour rows and mask rows
    ColourRows(image, p, 0);
    MaskRows(image, p);
    Bytes file;
    file.U16(0), file.U16(1), file.U16(1);  // reserved, icon, one image
    file.U8(static_cast<std::uint32_t>(p.width)), file.U8(static_cast<std::uint32_t>(p.Height()));
    file.U8(16), file.U8(0);
    file.U16(1), file.U16(4);
    file.U32(static_cast<std::uint32_t>(image.Size()));
    file.U32(6 + 16);
    file.Append(image);
    file.WriteTo(ico);
}

void WriteBitmapFile(const std::filesystem::path& pixels, const std::filesystem::path& bmp) {
    const Picture p = ReadPicture(pixels);
    Bytes image;
    InfoHeader(image, p.width, p.Height());
    ColourRows(image, p, kButtonFace);
    Bytes file;
    const std::uint32_t offset = 14 + 40 + 16 * 4;
    file.U8('B'), file.U8('M');
    file.U32(static_cast<std::uint32_t>(14 + image.Size()));
    file.U32(0);
    file.U32(offset);
    file.Append(image);
    file.WriteTo(bmp);
}

}  // namespace nrvrc
