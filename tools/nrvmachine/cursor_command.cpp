// nrvmachine cursor: where the machine's mouse cursor is, and moving it.
#include <iostream>

#include "platform/include/menus.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

int Coordinate(const std::string& text, const char* what) {
    return static_cast<int>(static_cast<long long>(ParseNumber(text, what)));
}

int RunCursor(const std::vector<std::string>& args) {
    if (args.size() == 2) {
        if (!SetCursorPos(Coordinate(args[0], "X"), Coordinate(args[1], "Y")))
            throw CommandError("cannot move the cursor");
    } else if (!args.empty()) {
        throw UsageError("needs nothing, or X Y");
    }
    POINT at{};
    if (!GetCursorPos(&at)) throw CommandError("cannot read the cursor's position");
    std::cout << at.x << " " << at.y << "\n";
    return 0;
}

const CommandRegistrar kCursor(
    {"cursor", "cursor [X Y]",
     "Shows where the machine's mouse cursor is, in screen coordinates (the screen is\n"
     "800 x 600), or moves it to X Y first (kept on the screen). Programs read it with\n"
     "GetCursorPos; a pop-up menu opened at the cursor opens there. It starts in the\n"
     "middle of the screen; `tray click|dblclick|rclick|move` move it over the icon.",
     true, false, RunCursor, "the mouse cursor's position"});

}  // namespace
}  // namespace nrvtool
