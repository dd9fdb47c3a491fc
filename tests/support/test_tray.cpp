// A small system tray for the display tests: it takes the tray selection of screen 0, tells the
// clients with the MANAGER message, and docks every icon that asks (the freedesktop system tray
// protocol, XEmbed), printing "docked WINDOW X Y" (the icon's window and its middle on the screen)
// for each. It runs until it is ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace {

constexpr long kRequestDock = 0;
constexpr long kEmbeddedNotify = 0;
constexpr int kTrayX = 850, kTrayY = 700, kIconSize = 22, kPitch = 26;

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "test tray: no X display\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    Window tray = XCreateSimpleWindow(d, root, kTrayX, kTrayY, 160, 30, 0, 0, 0xC0C0C0);
    XStoreName(d, tray, "test tray");
    XSelectInput(d, tray, SubstructureNotifyMask);
    XMapWindow(d, tray);
    Atom selection = XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False);
    Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    Atom xembed = XInternAtom(d, "_XEMBED", False);
    XSetSelectionOwner(d, selection, tray, CurrentTime);
    if (XGetSelectionOwner(d, selection) != tray) {
        std::fprintf(stderr, "test tray: another tray runs\n");
        return 1;
    }
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = XInternAtom(d, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(selection);
    announce.xclient.data.l[2] = static_cast<long>(tray);
    XSendEvent(d, root, False, StructureNotifyMask, &announce);
    XSync(d, False);
    std::printf("tray ready\n");
    std::fflush(stdout);
    int docked = 0;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != ClientMessage || e.xclient.message_type != opcode ||
            e.xclient.data.l[1] != kRequestDock)
            continue;
        auto icon = static_cast<Window>(e.xclient.data.l[2]);
        int x = 4 + docked++ * kPitch;
        XReparentWindow(d, icon, tray, x, 4);
        XResizeWindow(d, icon, kIconSize, kIconSize);
        XMapWindow(d, icon);
        XEvent notify{};
        notify.xclient.type = ClientMessage;
        notify.xclient.window = icon;
        notify.xclient.message_type = xembed;
        notify.xclient.format = 32;
        notify.xclient.data.l[0] = CurrentTime;
        notify.xclient.data.l[1] = kEmbeddedNotify;
        notify.xclient.data.l[3] = static_cast<long>(tray);
        XSendEvent(d, icon, False, NoEventMask, &notify);
        XSync(d, False);
        std::printf("docked 0x%lx %d %d\n", icon, kTrayX + x + kIconSize / 2,
                    kTrayY + 4 + kIconSize / 2);
        std::fflush(stdout);
    }
}
