// An X server of the test's own (Xvfb on the first free display number, which it reports when it
// is ready), the X programs the display tests drive it with, and an X window's pixels as `xwd`
// dumps them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drivers/image_surface.h"
#include "tests/support/background_program.h"
#include "tests/support/test_machine.h"

namespace nrvtest {

class XServer {
public:
    // Starts Xvfb with one 24-bit screen; Ready() is false when it is not installed or failed.
    XServer();
    bool Ready() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }  // ":N"

    // Runs an X program (xdotool, xwininfo, xwd...) against this server.
    CommandResult Run(std::vector<std::string> argv) const;
    // The X windows that are children of the root, top of the stacking order first: id, title
    // and where each lies; those without a title too when asked.
    struct Window {
        unsigned long id = 0;
        std::string title;
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<Window> TopWindows(bool untitled = false) const;
    std::optional<Window> FindWindow(const std::string& title) const;
    // The window's pixels as xwd reads them from the server.
    std::unique_ptr<nrv::ImageSurface> Capture(unsigned long window) const;

private:
    std::unique_ptr<BackgroundProgram> xvfb_;
    std::string name_;
};

// Whether two pictures are alike pixel for pixel.
bool SamePixels(nrv::ImageSurface& a, nrv::ImageSurface& b);

}  // namespace nrvtest
