// What a program reads of one of its dialog templates before making it (on Windows, from the
// template resource itself, whose binary form this layer does not carry): a property sheet
// sizes itself to its largest page and names its tabs after the pages' captions.
#pragma once

#include <string>

#include "platform/include/wintypes.h"

namespace nrv {
struct DialogTemplateFacts {
    std::string caption;  // Windows-1252
    DWORD style = 0;
    SIZE client{};     // the client area in pixels, as the dialog manager makes it
    SIZE baseUnits{};  // of the template's font: pixels per 4 dialog units across, per 8 down
    int fontPoints = 0;
    std::string fontFace;  // empty: the system font
};
// FALSE (with the resource error) when the program has no such template.
BOOL GetDialogTemplateFacts(LPCSTR lpTemplateName, DialogTemplateFacts* facts);
}  // namespace nrv
