// nrvmachine screenshot: a window, or the whole desktop, as a person would see it, to a PNG.
#include <cctype>
#include <filesystem>
#include <iostream>

#include "platform/user32/remote/window_requests.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/window_lookup.h"

namespace nrvtool {
namespace {

int RunScreenshot(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) throw UsageError("needs [WINDOW] FILE.png");
    const std::string& file = args.back();
    // PNG only: a picture under another kind's name would mislead whoever opens it.
    const std::filesystem::path extension = std::filesystem::path(file).extension();
    std::string lower;
    for (char c : extension.string())
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != ".png")
        throw UsageError("writes PNG files only: name the file FILE.png, not " + file);
    std::unique_ptr<nrv::ImageSurface> image;
    if (args.size() == 2) {
        auto window = FindNamedWindow(args[0]);
        auto captured = nrv::CaptureWindow(window.hwnd);
        if (!captured) throw CommandError("the window's program did not answer");
        image = std::move(captured->image);
    } else {
        image = nrv::CaptureDesktop();
    }
    if (!image->WritePng(file)) throw CommandError("cannot write " + file);
    std::cout << file << ": " << image->Width() << " x " << image->Height() << "\n";
    return 0;
}

const CommandRegistrar kScreenshot(
    {"screenshot", "screenshot [WINDOW] FILE.png",
     "Draws a top-level window (named by handle, title or class) as a person would\n"
     "see it, with its frame, caption and controls, into a PNG file. Without WINDOW\n"
     "it draws the whole desktop: every visible top-level window in Z order on the\n"
     "desktop colour, 800 x 600. The window's own program draws it, so it must be\n"
     "running its message loop; it is asked at most the send time-out.",
     true, false, RunScreenshot, "draw a window or the desktop into a PNG file"});

}  // namespace
}  // namespace nrvtool
