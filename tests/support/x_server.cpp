#include "tests/support/x_server.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace nrvtest {
namespace {

std::uint32_t BigEndian(const std::string& data, std::size_t at) {
    auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace

XServer::XServer() {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) return;
    // -displayfd: Xvfb takes the first free number and writes it once it accepts connections.
    xvfb_ = std::make_unique<BackgroundProgram>(std::vector<std::string>{
        "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (auto line = xvfb_->ReadLine(std::chrono::seconds(20)); line && !line->empty())
        name_ = ":" + *line;
}

CommandResult XServer::Run(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + name_});
    return RunProgram(argv);
}

std::vector<XServer::Window> XServer::TopWindows(bool untitled) const {
    std::vector<Window> windows;
    auto listing = Run({"xwininfo", "-root", "-children"}).out;
    static const std::regex line(
        R"re(^\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \(.*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))re");
    std::istringstream in(listing);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line) || (!m[2].matched && !untitled)) continue;
        windows.push_back(Window{std::stoul(m[1], nullptr, 16), m[2], std::stoi(m[5]),
                                 std::stoi(m[6]), std::stoi(m[3]), std::stoi(m[4])});
    }
    return windows;
}

std::optional<XServer::Window> XServer::FindWindow(const std::string& title) const {
    for (const Window& w : TopWindows())
        if (w.title == title) return w;
    return std::nullopt;
}

std::unique_ptr<nrv::ImageSurface> XServer::Capture(unsigned long window) const {
    auto dump = Run({"xwd", "-silent", "-id", std::to_string(window)});
    const std::string& d = dump.out;
    if (dump.exitCode != 0 || d.size() < 100) return nullptr;
    // The header is 25 big-endian words; the pixels follow it, its name and its colours.
    std::uint32_t headerSize = BigEndian(d, 0), width = BigEndian(d, 16), height = BigEndian(d, 20),
                  byteOrder = BigEndian(d, 28), bitsPerPixel = BigEndian(d, 44),
                  bytesPerLine = BigEndian(d, 48), colours = BigEndian(d, 76);
    std::size_t start = headerSize + colours * 12;
    if (bitsPerPixel != 32 || d.size() < start + std::size_t{bytesPerLine} * height) return nullptr;
    auto image =
        std::make_unique<nrv::ImageSurface>(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint32_t* row = image->Row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p =
                reinterpret_cast<const unsigned char*>(d.data() + start + y * bytesPerLine + x * 4);
            std::uint32_t value =
                byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16) : (p[3] | p[2] << 8 | p[1] << 16);
            row[x] = 0xFF000000u | value;
        }
    }
    return image;
}

bool SamePixels(nrv::ImageSurface& a, nrv::ImageSurface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
    return true;
}

}  // namespace nrvtest
