// Finds a top-level window of the machine the way the window commands name one: by handle
// (0x... or decimal), by title, by class name (titles and classes in UTF-8), or as `menu` the
// open pop-up menu.
#pragma once

#include <string>

#include "platform/machine/desktop_db.h"

namespace nrvtool {

// Throws CommandError when no window answers to the name.
nrv::desktop::TopLevelWindow FindNamedWindow(const std::string& name);

// Why the machine's table of windows cannot be read (a damaged desktop.db), or empty when it can:
// a message to every window would reach none, and a command must not say it went.
std::string WindowTableProblem();
// Throws CommandError with that reason.
void RequireWindowTable();

}  // namespace nrvtool
