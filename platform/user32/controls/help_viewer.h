// The machine's help viewer, which WinHelp opens: the topics of a help file (a text file of
// topics, docs/help.md) in a window of the calling process, on a thread of its own.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

// Shows what a WinHelp request asks for: HELP_CONTEXT the topic of context DATA, HELP_CONTENTS
// and HELP_FINDER the contents; HELP_QUIT closes the window. False when no window could be made.
bool ShowHelp(const std::string& file, UINT command, ULONG_PTR data);

}  // namespace nrv
