// Starting `nrvmachine display` in the background for the machine, as `boot --display` does.
#pragma once

#include <string>
#include <vector>

namespace nrvtool {

// What a display prints once its windows are on the X server, followed by the display's name.
inline constexpr const char* kShowingLine = "showing the machine on ";

// Starts a display of the current machine with DISPLAY_ARGS (--rootless, --display :N) in a
// session of its own, its output in the machine's state/display.log, and waits until it shows
// the machine. Throws CommandError with the display's own words when it cannot.
void StartDisplay(const std::vector<std::string>& displayArgs);

}  // namespace nrvtool
