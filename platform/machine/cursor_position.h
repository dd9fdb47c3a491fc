// The machine's mouse cursor: one position for every process of the machine, kept in a small
// record of its state directory. Until something moves it the cursor has no position of its own
// (the window system then puts it in the middle of the screen).
#pragma once

#include <optional>

#include "platform/include/wintypes.h"

namespace nrv::cursor {

std::optional<POINT> Position();
void MoveTo(POINT point);

}  // namespace nrv::cursor
