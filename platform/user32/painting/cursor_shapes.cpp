// The system's cursors, drawn in the era's 16 colours, and each thread's current cursor.
#include "platform/include/cursors.h"

#include <map>
#include <string>
#include <vector>

#include "platform/include/threads.h"
#include "platform/user32/painting/icons.h"

namespace nrv {
namespace {

constexpr int kCursorSize = 32;

// Rows from the top left, 0 black, F white, . clear; padded to the cursor's size.
const std::map<int, std::vector<std::string>>& CursorRows() {
    static const std::map<int, std::vector<std::string>> cursors = {
        {32512,  // the arrow
         {"0", "00", "0F0", "0FF0", "0FFF0", "0FFFF0", "0FFFFF0", "0FFFFFF0", "0FFFFFFF0",
          "0FFFFFFFF0", "0FFFFF00000", "0FF0FF0", "0F0.0FF0", "00..0FF0", "0....0FF0", ".....0FF0",
          "......0FF0", "......0FF0", ".......00"}},
        {32513,  // the text beam
         {"000.000", "...0...", "...0...", "...0...", "...0...", "...0...", "...0...", "...0...",
          "...0...", "...0...", "...0...", "...0...", "...0...", "...0...", "...0...", "000.000"}},
        {32514,  // the hourglass
         {"0000000000000", "0FFFFFFFFFFF0", "0000000000000", ".0FFFFFFFFF0.", ".0FFFFFFFFF0.",
          ".0F0F0F0F0F0.", ".0FF0F0F0FF0.", "..0FF0F0FF0..", "...0FF0FF0...", "....0FFF0....",
          "....0F0F0....", "...0FFFFF0...", "..0FFF0FFF0..", ".0FFFFFFFFF0.", ".0FFF0F0FFF0.",
          ".0FF0F0F0FF0.", ".0F0F0F0F0F0.", "0000000000000", "0FFFFFFFFFFF0", "0000000000000"}},
    };
    return cursors;
}

thread_local HCURSOR t_cursor = nullptr;
thread_local bool t_cursorSet = false;

}  // namespace
}  // namespace nrv

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    auto it =
        hInstance || !IS_INTRESOURCE(lpCursorName)
            ? nrv::CursorRows().end()
            : nrv::CursorRows().find(static_cast<int>(reinterpret_cast<ULONG_PTR>(lpCursorName)));
    if (it == nrv::CursorRows().end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    nrv::PixelImage pixels{nrv::kCursorSize, nrv::kCursorSize, {}};
    for (std::string row : it->second) {
        row.resize(nrv::kCursorSize, '.');
        pixels.rows.push_back(row);
    }
    pixels.rows.resize(nrv::kCursorSize, std::string(nrv::kCursorSize, '.'));
    return nrv::SharedIcon("cursor/" + std::to_string(it->first), pixels);
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR previous = GetCursor();
    nrv::t_cursor = hCursor;
    nrv::t_cursorSet = true;
    return previous;
}

HCURSOR GetCursor() {
    if (!nrv::t_cursorSet) return LoadCursor(nullptr, IDC_ARROW);
    return nrv::t_cursor;
}
