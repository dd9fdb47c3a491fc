// Compares what a window looks like with the expected picture kept in tests/screenshots/.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/drivers/image_surface.h"

namespace nrvtest {

// Passes when ACTUAL has the size of tests/screenshots/NAME.png and at most a few pixels (0.2%,
// at least 4) differ by more than a small amount in any channel. On failure it writes
// NAME.actual.png and NAME.diff.png (differences in red over a faded copy) into the build's
// screenshots folder and names them. NRV_UPDATE_SCREENSHOTS=1 writes the expected picture instead.
::testing::AssertionResult MatchesScreenshot(nrv::ImageSurface& actual, const std::string& name);

}  // namespace nrvtest
