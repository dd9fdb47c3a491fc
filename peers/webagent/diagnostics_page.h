// The web agent's diagnostics page: the machine's hardware as the hardware interface library
// answers now, and the last alerts the DMI instrumentation was told of, in plain HTML.
#pragma once

#include <string>

namespace nrvwebagent {

// The page in Windows-1252, as the era's servers sent it.
std::string DiagnosticsPage();

// `text` with &, <, > and " written as entities.
std::string HtmlEscaped(const std::string& text);

}  // namespace nrvwebagent
