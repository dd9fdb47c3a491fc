// Finds a top-level window of the machine the way the window commands name one: by handle
// (0x... or decimal), by title, by class name (titles and classes in UTF-8), or as `menu` the
// open pop-up menu.
#pragma once

#include <string>

#include "platform/machine/desktop_db.h"

namespace nrvtool {

// Throws CommandError when no window answers to the name.
nrv::desktop::TopLevelWindow FindNamedWindow(const std::string& name);

}  // namespace nrvtool
