// Names the window system compares without regard to case (registered messages, window
// classes), folded as Windows-1252 upper case.
#pragma once

#include <string>

namespace nrv {

std::string FoldWindowName(const std::string& name);

}  // namespace nrv
