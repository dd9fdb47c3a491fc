// How nrvmachine tells of message boxes: what a machine's boxes do, and a box as words.
#pragma once

#include <string>

#include "platform/machine/machine.h"

namespace nrvtool {

// "answered with their default button at once" or "wait until someone answers them".
std::string MessageBoxModeWords(nrv::MessageBoxMode mode);

}  // namespace nrvtool
