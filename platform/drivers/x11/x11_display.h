// The X11 back-end of a display: a connection to an X server, windows that show image surfaces
// (through cairo's Xlib surface), the person's pointer and keys read from it, and tray icons
// docked in the person's system tray by the freedesktop system tray protocol (XEmbed).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/drivers/image_surface.h"

namespace nrv::x11 {

using WindowId = unsigned long;  // an X window

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// What the X server reported, in the terms the machine's input takes.
struct Event {
    enum class Kind {
        Exposed,       // `area` of `window` must be drawn again
        Pointer,       // the mouse in `window`, at `x`, `y` of it
        Key,           // a key went down or up in `window`
        Close,         // the person asked to close `window` (the window manager's close)
        Resized,       // `window` is now `area.width` x `area.height` (a tray icon docked)
        TrayAppeared,  // a system tray manager started: tray icons may dock now
    };
    Kind kind = Kind::Exposed;
    WindowId window = 0;
    Area area;
    // Pointer
    enum class Motion { Move, Down, Up, Wheel } motion = Motion::Move;
    int button = 1;     // 1 left, 2 middle, 3 right
    int notches = 0;    // the wheel: positive away from the person
    unsigned keys = 0;  // MK_* flags of Windows' mouse messages
    int x = 0, y = 0;
    int rootX = 0, rootY = 0;  // on the person's screen
    // Key
    bool down = false;
    unsigned virtualKey = 0;      // Windows' virtual-key code
    unsigned char character = 0;  // the layout's character in Windows-1252, 0 for none
};

struct WindowOptions {
    Area area;
    std::string title;              // UTF-8
    bool overrideRedirect = false;  // no window manager (menus)
    bool above = false;             // _NET_WM_STATE_ABOVE
    bool decorated = true;          // false: the machine draws its own frame
};

class Connection {
public:
    // Connects to NAME (empty: $DISPLAY). Throws std::runtime_error with a clear message.
    explicit Connection(const std::string& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd() const;
    std::string Name() const;

    WindowId Create(const WindowOptions& options);
    void Destroy(WindowId window);
    void Map(WindowId window);
    void Configure(WindowId window, const Area& area);
    void SetTitle(WindowId window, const std::string& title);
    void SetAbove(WindowId window, bool above);
    void Raise(WindowId window);
    // Stacks the windows in this order under the first.
    void Restack(const std::vector<WindowId>& topFirst);
    // Copies AREA of IMAGE (in the window's coordinates) into the window, pixel for pixel.
    void Draw(WindowId window, ImageSurface& image, const Area& area);

    // A tray icon window of SIZE x SIZE docked into the system tray; false when no tray manager
    // runs (the icon window is then not made).
    bool DockTrayIcon(WindowId icon);
    bool TrayManagerRuns();

    // Every event the server has sent so far.
    std::vector<Event> TakeEvents();
    void Flush();
    // Sends what is queued and waits until the server has done it, so other clients see it.
    void Sync();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace nrv::x11
