// What `nrvmachine display` shows on an X screen and how the person's input goes back into the
// machine: the whole desktop in one X window, or each machine window in an X window of its own
// (rootless), and the notification area's icons in the person's system tray.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/drivers/x11/x11_display.h"
#include "platform/include/wintypes.h"
#include "platform/user32/remote/display_input.h"

namespace nrvtool {

class DisplayView {
public:
    virtual ~DisplayView() = default;
    // Draws again what changed on the machine's screen since the last time.
    virtual void Refresh() = 0;
    virtual void Handle(const nrv::x11::Event& event) = 0;
    // Whether what it shows changes with the machine's clock (the taskbar's), and then how long
    // until it next does in real time (none while the clock is virtual: it moves when moved).
    virtual bool FollowsClock() const { return false; }
    std::optional<int> MillisecondsToNextMinute() const;
};

std::unique_ptr<DisplayView> MakeDesktopView(nrv::x11::Connection& x);
std::unique_ptr<DisplayView> MakeRootlessView(nrv::x11::Connection& x);
// The notification area's icons, each docked in the person's tray (XEmbed), or in a small
// window of their own when no tray runs.
std::unique_ptr<DisplayView> MakeTrayView(nrv::x11::Connection& x);

// The smallest area in which the two pictures differ (none when they are alike); a picture of
// another size differs everywhere.
std::optional<nrv::x11::Area> ChangedArea(nrv::ImageSurface* before, nrv::ImageSurface& after);

// The mouse message the taskbar posts to an icon for a pointer event: presses that follow each
// other within the machine's double-click time are a double click.
class IconClicks {
public:
    UINT Message(const nrv::PointerEvent& p);

private:
    struct Press {
        nrv::PointerButton button;
        DWORD time;
        POINT at;
    };
    std::optional<Press> last_;
};

// The machine's pointer event for an X one at the screen point AT.
nrv::PointerEvent PointerOf(const nrv::x11::Event& event, POINT at);

}  // namespace nrvtool
