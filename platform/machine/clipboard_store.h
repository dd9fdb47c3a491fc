// The machine's clipboard: what the last program to fill it put there, one block of bytes per
// format, in the machine database "clipboard", shared by every process of the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nrv {

// Empties the clipboard. Throws MachineError.
void EmptyClipboardStore();
// Adds (or replaces) the data of one format. Throws MachineError.
void PutClipboardFormat(std::uint32_t format, const std::string& data);
// The data of a format; nothing when the clipboard has none of it. Throws MachineError.
std::optional<std::string> ClipboardFormatData(std::uint32_t format);
// The formats on the clipboard, in the order they were put there. Throws MachineError.
std::vector<std::uint32_t> ClipboardFormats();

}  // namespace nrv
