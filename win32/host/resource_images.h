// The pictures of a resource source (rows of palette letters, docs/resources.md) as the files a
// resource script names: icons with their transparency mask, bitmaps, both in the era's 16
// colours at 4 bits a pixel.
#pragma once

#include <filesystem>

namespace nrvrc {

// Throws std::runtime_error for a file that is not rows of equal length of palette letters.
void WriteIconFile(const std::filesystem::path& pixels, const std::filesystem::path& ico);
// A clear pixel of a bitmap becomes the button face's light grey.
void WriteBitmapFile(const std::filesystem::path& pixels, const std::filesystem::path& bmp);

}  // namespace nrvrc
