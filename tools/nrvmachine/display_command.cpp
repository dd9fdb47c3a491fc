// nrvmachine display: the machine's desktop, windows and tray icons on an X screen, with the
// person's mouse and keyboard going into the machine.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <thread>

#include "platform/machine/attached_displays.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/screen_changes.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/display_start.h"
#include "tools/nrvmachine/display_views.h"

namespace nrvtool {
namespace {

// Wakes the display (through an eventfd it polls beside the X connection) each time the
// machine's screen change word moves, and, for a picture with the taskbar's clock, the machine
// clock's word (a virtual clock moved); it sleeps on the words, never on a timer.
void WatchScreenChanges(int wake, bool clock) {
    std::thread([wake, clock] {
        for (;;) {
            nrv::FutexWatch screen = nrv::Watch(nrv::ScreenChanges());
            nrv::FutexWatch time = nrv::Watch(nrv::MachineClockChanges());
            if (clock)
                nrv::SleepOnFutexWords({screen, time}, std::nullopt);
            else
                nrv::SleepOnFutexWords({screen}, std::nullopt);
            std::uint64_t one = 1;
            if (write(wake, &one, sizeof one) < 0) return;
        }
    }).detach();
}

// The signals that end the display, read from a descriptor so the loop ends cleanly.
int EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return signalfd(-1, &set, SFD_CLOEXEC);
}

void HandleEvents(nrv::x11::Connection& x, std::vector<std::unique_ptr<DisplayView>>& views) {
    // Handling an event may read more of them from the server: taken until none is left.
    for (auto events = x.TakeEvents(); !events.empty(); events = x.TakeEvents())
        for (const auto& e : events)
            for (auto& view : views) view->Handle(e);
}

int RunDisplay(const std::vector<std::string>& args) {
    bool rootless = false;
    std::string name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rootless")
            rootless = true;
        else if (args[i] == "--display")
            name = TakeValue(args, i);
        else
            throw UsageError("unknown option " + args[i]);
    }
    std::unique_ptr<nrv::x11::Connection> x;
    try {
        x = std::make_unique<nrv::x11::Connection>(name);
    } catch (const std::runtime_error& e) {
        throw CommandError(e.what());
    }
    int signals = EndingSignals();
    nrv::DisplayAttachment attachment;
    std::vector<std::unique_ptr<DisplayView>> views;
    views.push_back(rootless ? MakeRootlessView(*x) : MakeDesktopView(*x));
    if (rootless) views.push_back(MakeTrayView(*x));
    int changes = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (signals < 0 || changes < 0) throw CommandError("cannot wait for the machine's changes");
    bool clock = std::any_of(views.begin(), views.end(), [](auto& v) { return v->FollowsClock(); });
    WatchScreenChanges(changes, clock);
    for (auto& view : views) view->Refresh();
    x->Sync();
    std::cout << kShowingLine << x->Name() << (rootless ? " (rootless)" : "") << std::endl;
    for (;;) {
        HandleEvents(*x, views);
        x->Flush();
        // The taskbar's clock turns at the machine's next minute (in real time at its scale).
        std::optional<int> minute;
        for (auto& view : views)
            if (view->FollowsClock()) minute = view->MillisecondsToNextMinute();
        pollfd fds[3] = {{x->Fd(), POLLIN, 0}, {changes, POLLIN, 0}, {signals, POLLIN, 0}};
        int ready = poll(fds, 3, minute.value_or(-1));
        if (ready < 0) continue;
        if (fds[2].revents) break;
        if (fds[0].revents & (POLLHUP | POLLERR)) throw CommandError("the X server went away");
        if (fds[1].revents || ready == 0) {
            std::uint64_t count = 0;
            while (read(changes, &count, sizeof count) > 0) {
            }
            for (auto& view : views) view->Refresh();
        }
    }
    std::cout << "display ended" << std::endl;
    return 0;
}

const CommandRegistrar kDisplay(
    {"display", "display [--rootless] [--display :N]",
     "Shows the machine on an X screen ($DISPLAY, or the one named) and brings the\n"
     "person's mouse and keyboard into it. Without --rootless the whole desktop is one\n"
     "X window of the machine's screen size; with --rootless each visible window of the\n"
     "machine is an X window of its own at its place (menus without the window\n"
     "manager's frame, top-most windows kept above), and each tray icon docks in the\n"
     "person's system tray, or in a small window of its own when no tray runs.\n"
     "Only what changed is drawn again: the display sleeps until the machine's screen\n"
     "or the X server has something new. While a display runs, the machine knows a\n"
     "person may be watching. It runs until ended (Ctrl-C, a signal, or nrvmachine\n"
     "shutdown); several displays may show one machine at once.",
     true, false, RunDisplay, "show the machine's desktop and windows on an X screen"});

}  // namespace
}  // namespace nrvtool
