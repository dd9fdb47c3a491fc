/*
 * Wraps one X connection: it makes and manages windows, copies images into them through cairo,
 * docks tray icons and turns X events into the program's own Event values. A window is made
 * unmapped by Create, shown by Map and painted by Draw, usually in answer to the Exposed events
 * that TakeEvents returns. State keeps a cairo surface for each created window, and its size has
 * to follow the window's. Requests wait in Xlib's buffer until Flush, Sync or a look for events
 * sends them.
 */
#include "platform/drivers/x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <cstdlib>

#include "platform/drivers/cairo/cairo_pixels.h"
#include "platform/drivers/x11/x11_keys.h"

namespace nrv::x11 {
namespace {

// Windows' mouse message flags (MK_*), from X's key and button state.
constexpr unsigned kLeft = 0x0001, kRight = 0x0002, kShift = 0x0004, kControl = 0x0008,
                   kMiddle = 0x0010;

constexpr long kSystemTrayRequestDock = 0;
constexpr long kXembedMapped = 1;

// A window of ours that is gone on the server (a tray manager that ended took our icon with
// it) is no reason to end: errors are ignored, the next event says what happened.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

unsigned ButtonFlag(unsigned button) {
    // X numbers the middle button 2 and the right one 3; other buttons have no flag here.
    return button == 1 ? kLeft : button == 2 ? kMiddle : button == 3 ? kRight : 0;
}

unsigned MouseKeys(unsigned state) {
    unsigned keys = 0;
    if (state & ShiftMask) keys |= kShift;
    if (state & ControlMask) keys |= kControl;
    if (state & Button1Mask) keys |= kLeft;
    if (state & Button2Mask) keys |= kMiddle;
    if (state & Button3Mask) keys |= kRight;
    return keys;
}

// Where a button or motion event happened, and the keys and buttons held.
template <class PointerEvent>
void TakePointer(Event& e, const PointerEvent& x) {
    // A template because XButtonEvent and XMotionEvent are separate types that name these fields
    // alike.
    e.kind = Event::Kind::Pointer;
    e.x = x.x;
    e.y = x.y;
    e.rootX = x.x_root;
    e.rootY = x.y_root;
    e.keys = MouseKeys(x.state);
}

// The window's place and fixed size, for a window manager to keep.
void SetPlaceHints(Display* d, Window w, const Area& area, int width, int height) {
    XSizeHints hints{};
    // Equal minimum and maximum sizes tell the window manager that the user may not resize the
    // window.
    hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
    hints.x = area.x;
    hints.y = area.y;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(d, w, &hints);
}

}  // namespace

struct Connection::State {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    // An entry lasts from Create to Destroy. Cairo does not notice when a window changes size, so
    // Configure and the ConfigureNotify case pass the new size on.
    std::map<Window, cairo_surface_t*> surfaces;
    Atom protocols, deleteWindow, netWmName, utf8String, netWmState, netWmStateAbove, motifHints,
        traySelection, trayOpcode, xembedInfo, manager;
};

Connection::Connection(const std::string& name) : s_(std::make_unique<State>()) {
    // A null name makes Xlib take the display from DISPLAY, which is why the message below looks
    // there too.
    s_->display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!s_->display) {
        const char* env = std::getenv("DISPLAY");
        std::string which = !name.empty() ? name : env && *env ? env : "";
        throw std::runtime_error(which.empty()
                                     ? "no X display: DISPLAY is not set (give --display :N)"
                                     : "cannot open the X display " + which);
    }
    // Xlib's default handler ends the process on a protocol error. The handler holds for the whole
    // process, not for this connection alone.
    XSetErrorHandler(IgnoreError);
    Display* d = s_->display;
    s_->screen = DefaultScreen(d);
    s_->root = RootWindow(d, s_->screen);
    XVisualInfo found{};
    if (!XMatchVisualInfo(d, s_->screen, 24, TrueColor, &found)) {
        // The destructor does not run when the constructor throws, so the display is closed by
        // hand.
        XCloseDisplay(d);
        throw std::runtime_error("the X display has no 24-bit true colour visual");
    }
    s_->visual = found.visual;
    s_->depth = found.depth;
    // A window needs a colormap of its own visual, and the visual found may not be the root
    // window's.
    s_->colormap = XCreateColormap(d, s_->root, s_->visual, AllocNone);
    auto atom = [&](const char* n) { return XInternAtom(d, n, False); };
    s_->protocols = atom("WM_PROTOCOLS");
    s_->deleteWindow = atom("WM_DELETE_WINDOW");
    s_->netWmName = atom("_NET_WM_NAME");
    s_->utf8String = atom("UTF8_STRING");
    s_->netWmState = atom("_NET_WM_STATE");
    s_->netWmStateAbove = atom("_NET_WM_STATE_ABOVE");
    s_->motifHints = atom("_MOTIF_WM_HINTS");
    // Each screen has its own tray selection, _NET_SYSTEM_TRAY_S0 for screen 0.
    s_->traySelection = atom(("_NET_SYSTEM_TRAY_S" + std::to_string(s_->screen)).c_str());
    s_->trayOpcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    s_->xembedInfo = atom("_XEMBED_INFO");
    s_->manager = atom("MANAGER");
    // A tray manager that starts later announces itself on the root window.
    XSelectInput(d, s_->root, StructureNotifyMask);
}

Connection::~Connection() {
    // The surfaces draw over this connection, so they go before it is closed.
    for (auto& [window, surface] : s_->surfaces) cairo_surface_destroy(surface);
    XFreeColormap(s_->display, s_->colormap);
    XCloseDisplay(s_->display);
}

int Connection::Fd() const {
    // For waiting on in a poll loop. Events that Xlib has already read into its queue do not make
    // the descriptor readable, so call TakeEvents before waiting.
    return ConnectionNumber(s_->display);
}

std::string Connection::Name() const {
    return DisplayString(s_->display);
}

WindowId Connection::Create(const WindowOptions& o) {
    Display* d = s_->display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = o.overrideRedirect ? True : False;
    attributes.background_pixmap = None;  // nothing is cleared: every pixel is drawn by us
    attributes.colormap = s_->colormap;
    // Needed when the window's depth differs from the root's: the default border is copied from
    // the parent, and the server then refuses the window with BadMatch.
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    // X refuses windows of zero width or height.
    int width = o.area.width > 0 ? o.area.width : 1, height = o.area.height > 0 ? o.area.height : 1;
    Window w = XCreateWindow(
        d, s_->root, o.area.x, o.area.y, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, s_->depth, InputOutput, s_->visual,
        CWOverrideRedirect | CWBackPixmap | CWColormap | CWBorderPixel | CWEventMask, &attributes);
    // Asks for a message when the user closes the window, which TakeEvents reports as Close;
    // otherwise a window manager may simply cut the connection.
    XSetWMProtocols(d, w, &s_->deleteWindow, 1);
    SetPlaceHints(d, w, o.area, width, height);
    XClassHint cls{const_cast<char*>("nrvmachine"), const_cast<char*>("NrvMachine")};
    XSetClassHint(d, w, &cls);
    SetTitle(w, o.title);
    if (!o.decorated) {
        // Xlib takes 32-bit property data as an array of long, even where long has 64 bits, so the
        // element type must stay long.
        long motif[5] = {2, 0, 0, 0, 0};  // decorations given: none
        XChangeProperty(d, w, s_->motifHints, s_->motifHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
    }
    // A window manager reads this property when the window is mapped; for a window already shown,
    // SetAbove also has to send a message.
    if (o.above)
        XChangeProperty(d, w, s_->netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&s_->netWmStateAbove), 1);
    s_->surfaces[w] = cairo_xlib_surface_create(d, w, s_->visual, width, height);
    return w;
}

void Connection::Destroy(WindowId window) {
    auto it = s_->surfaces.find(window);
    if (it != s_->surfaces.end()) {
        // The surface is let go while the window it draws on still exists.
        cairo_surface_destroy(it->second);
        s_->surfaces.erase(it);
    }
    XDestroyWindow(s_->display, window);
}

void Connection::Map(WindowId window) {
    XMapWindow(s_->display, window);
}

void Connection::Configure(WindowId window, const Area& area) {
    int width = area.width > 0 ? area.width : 1, height = area.height > 0 ? area.height : 1;
    // The hints go first: a window manager still holding the old fixed size could refuse the new
    // one.
    SetPlaceHints(s_->display, window, area, width, height);
    XMoveResizeWindow(s_->display, window, area.x, area.y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    auto it = s_->surfaces.find(window);
    // Done at once rather than on the ConfigureNotify that follows, so that a Draw in between is
    // not cut to the old size.
    if (it != s_->surfaces.end()) cairo_xlib_surface_set_size(it->second, width, height);
}

void Connection::SetTitle(WindowId window, const std::string& title) {
    Display* d = s_->display;
    // The UTF-8 title is for window managers that know _NET_WM_NAME; XStoreName sets the older
    // WM_NAME for the others.
    XChangeProperty(d, window, s_->netWmName, s_->utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(d, window, title.c_str());
}

void Connection::SetAbove(WindowId window, bool above) {
    Display* d = s_->display;
    if (above)
        XChangeProperty(d, window, s_->netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&s_->netWmStateAbove), 1);
    else
        XDeleteProperty(d, window, s_->netWmState);
    // A window manager changes the state of a mapped window when asked on the root window.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = s_->netWmState;
    e.xclient.format = 32;
    // 1 asks for the state to be added, 0 for it to be removed; the 1 in l[3] says that an
    // ordinary application is asking.
    e.xclient.data.l[0] = above ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(s_->netWmStateAbove);
    e.xclient.data.l[3] = 1;
    // These masks bring the message to the window manager, which listens on the root window for
    // them.
    XSendEvent(d, s_->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void Connection::Raise(WindowId window) {
    XRaiseWindow(s_->display, window);
}

void Connection::Restack(const std::vector<WindowId>& topFirst) {
    // The first window keeps its place and the others are stacked below it in order, so call Raise
    // on the first if the group must come to the front.
    if (topFirst.empty()) return;
    std::vector<Window> order(topFirst.begin(), topFirst.end());
    XRestackWindows(s_->display, order.data(), static_cast<int>(order.size()));
}

void Connection::Draw(WindowId window, ImageSurface& image, const Area& area) {
    auto it = s_->surfaces.find(window);
    if (it == s_->surfaces.end() || area.width <= 0 || area.height <= 0) return;
    cairo_surface_t* pixels = draw::CairoSurface(image.View());
    cairo_t* cr = cairo_create(it->second);
    // Replaces the window's pixels instead of blending, so that what was there before does not
    // show through transparent parts of the image.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Image and window share one origin: AREA picks which part is copied and does not shift it.
    // With x = 20, column 20 of the image lands in column 20 of the window.
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pixels);
    // Completes cairo's drawing as X requests; they may still wait in Xlib's buffer until Flush.
    cairo_surface_flush(it->second);
}

bool Connection::TrayManagerRuns() {
    // The tray manager is whoever owns the screen's tray selection.
    return XGetSelectionOwner(s_->display, s_->traySelection) != None;
}

bool Connection::DockTrayIcon(WindowId icon) {
    Display* d = s_->display;
    Window manager = XGetSelectionOwner(d, s_->traySelection);
    if (manager == None) return false;
    long info[2] = {0, kXembedMapped};  // XEmbed version 0; the manager maps it
    XChangeProperty(d, icon, s_->xembedInfo, s_->xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = manager;
    e.xclient.message_type = s_->trayOpcode;
    e.xclient.format = 32;
    // The order is fixed by the tray protocol: time, request, then the window to dock.
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kSystemTrayRequestDock;
    e.xclient.data.l[2] = static_cast<long>(icon);
    // With an empty event mask the message goes to the client that created the manager's window.
    XSendEvent(d, manager, False, NoEventMask, &e);
    XFlush(d);
    // True means that the request was sent, not that the manager took the icon.
    return true;
}

std::vector<Event> Connection::TakeEvents() {
    std::vector<Event> events;
    Display* d = s_->display;
    // XPending sends buffered requests and counts what has arrived, so XNextEvent does not block
    // here. Inside the switch, break leads to the push_back at the end, while continue drops the
    // event.
    while (XPending(d)) {
        XEvent x{};
        XNextEvent(d, &x);
        Event e;
        e.window = x.xany.window;
        switch (x.type) {
            case Expose:
                e.kind = Event::Kind::Exposed;
                e.area = Area{x.xexpose.x, x.xexpose.y, x.xexpose.width, x.xexpose.height};
                break;
            case ButtonPress:
            case ButtonRelease: {
                bool press = x.type == ButtonPress;
                unsigned button = x.xbutton.button;
                TakePointer(e, x.xbutton);
                // X reports the wheel as buttons 4 (up, +1) and 5 (down, -1), with a press and a
                // release for each notch.
                if (button == 4 || button == 5) {
                    if (!press) continue;  // a notch is one press
                    e.motion = Event::Motion::Wheel;
                    e.notches = button == 4 ? 1 : -1;
                } else if (button <= 3) {
                    e.motion = press ? Event::Motion::Down : Event::Motion::Up;
                    e.button = static_cast<int>(button);
                    // X gives the state from just before the event, so the button itself is put
                    // right here. A left press with nothing held arrives as 0 and becomes kLeft;
                    // its release arrives with kLeft set and becomes 0.
                    e.keys = press ? e.keys | ButtonFlag(button) : e.keys & ~ButtonFlag(button);
                } else {
                    // Buttons above 5 have no counterpart among the events.
                    continue;
                }
                break;
            }
            case MotionNotify:
                TakePointer(e, x.xmotion);
                e.motion = Event::Motion::Move;
                // Only where the mouse is now matters: a run of moves is one.
                if (!events.empty() && events.back().kind == Event::Kind::Pointer &&
                    events.back().motion == Event::Motion::Move &&
                    events.back().window == e.window) {
                    // Moves to x = 10, 12 and 15 in one batch become a single move to 15. Only the
                    // event directly before is replaced, so a click between two moves keeps its
                    // position in the order.
                    events.back() = e;
                    continue;
                }
                break;
            case KeyPress:
            case KeyRelease: {
                char text[8] = {};
                KeySym sym = NoSymbol;
                // Gives the keysym and text with Shift and the other modifiers applied, from which
                // the character is taken.
                int length = XLookupString(&x.xkey, text, sizeof text, &sym, nullptr);
                e.kind = Event::Kind::Key;
                e.down = x.type == KeyPress;
                // Index 0 is the key without modifiers, so a key keeps its virtual key whether or
                // not Shift is down: on a US layout Shift+1 looks up 1, not the exclamation mark.
                // The modified keysym is tried when that gives nothing.
                e.virtualKey = VirtualKeyOf(XLookupKeysym(&x.xkey, 0));
                if (e.virtualKey == 0) e.virtualKey = VirtualKeyOf(sym);
                if (e.down) {
                    // Control with a letter makes a control character, as on Windows.
                    auto first = static_cast<unsigned char>(text[0]);
                    // Control+C yields the single byte 0x03, which is used as it is. Anything else
                    // goes by its keysym, since the text buffer holds Latin-1 and not Unicode.
                    e.character = length == 1 && first < 0x20 ? first : CharacterOf(sym);
                }
                // A key without a virtual key is dropped, and any character found for it goes too.
                if (e.virtualKey == 0) continue;
                break;
            }
            case ClientMessage:
                if (x.xclient.message_type == s_->protocols &&
                    static_cast<Atom>(x.xclient.data.l[0]) == s_->deleteWindow) {
                    e.kind = Event::Kind::Close;
                } else if (x.xclient.message_type == s_->manager &&
                           static_cast<Atom>(x.xclient.data.l[1]) == s_->traySelection) {
                    e.kind = Event::Kind::TrayAppeared;
                } else {
                    continue;
                }
                break;
            case MappingNotify:
                // The keyboard's layout changed (xdotool maps the keys it types so): read anew.
                XRefreshKeyboardMapping(&x.xmapping);
                continue;
            case ConfigureNotify:
                // The root window is selected for the tray manager's announcement and so reports
                // its own changes as well, which are not a window's resize.
                if (x.xconfigure.window == s_->root) continue;
                e.kind = Event::Kind::Resized;
                e.window = x.xconfigure.window;
                e.area =
                    Area{x.xconfigure.x, x.xconfigure.y, x.xconfigure.width, x.xconfigure.height};
                // Covers sizes that the window manager or the server set, not just those from
                // Configure.
                if (auto it = s_->surfaces.find(e.window); it != s_->surfaces.end())
                    cairo_xlib_surface_set_size(it->second, e.area.width, e.area.height);
                break;
            default:
                continue;
        }
        events.push_back(e);
    }
    return events;
}

void Connection::Flush() {
    // Sends the buffered requests without waiting for the server to carry them out.
    XFlush(s_->display);
}

void Connection::Sync() {
    // Waits until the server has handled every request sent so far; False keeps the events that
    // arrive meanwhile for TakeEvents.
    XSync(s_->display, False);
}

}  // namespace nrv::x11
