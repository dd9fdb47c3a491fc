// The block GetFileVersionInfo hands out: a module's version resource laid out so that
// VerQueryValue can answer with pointers into it.
#pragma once

#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

// Builds the block from the resource text of a module (platform/include/nrv/version_resource.h).
// Texts are converted from UTF-8 to the system code page. Returns false for a text of another
// shape.
bool BuildVersionBlock(const std::string& resourceText, std::vector<BYTE>& block);

// Looks up a value path ("\VarFileInfo\Translation", "\StringFileInfo\041604E4\FileVersion"),
// without regard to case. `length` is in bytes for the translations and in characters, with
// the terminator, for a string.
bool QueryVersionBlock(const void* block, const std::string& subBlock, const void*& value,
                       UINT& length);

}  // namespace nrv
