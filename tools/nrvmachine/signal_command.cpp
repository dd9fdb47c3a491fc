// nrvmachine signal: plays one of the machine's own events to every top-level window.
#include <iostream>

#include "platform/include/user_messages.h"
#include "platform/user32/windows/machine_events.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/window_lookup.h"

namespace nrvtool {
namespace {

std::vector<WPARAM> DeviceEvents(const std::string& kind) {
    if (kind == "arrival") return {DBT_DEVICEARRIVAL, DBT_DEVNODES_CHANGED};
    if (kind == "removal") return {DBT_DEVICEREMOVECOMPLETE, DBT_DEVNODES_CHANGED};
    if (kind == "nodes") return {DBT_DEVNODES_CHANGED};
    if (kind == "config") return {DBT_CONFIGCHANGED};
    return {static_cast<WPARAM>(ParseNumber(kind, "device event"))};
}

std::string Windows(int n) {
    return std::to_string(n) + (n == 1 ? " window" : " windows");
}

int RunSignal(const std::vector<std::string>& args) {
    if (args.empty())
        throw UsageError(
            "needs an event: endsession, resume, devicechange, userchanged or taskbar");
    const std::string& event = args[0];
    RequireWindowTable();  // an event that reached nobody is not said to have gone
    if (event == "endsession") {
        bool logoff = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] != "--logoff") throw UsageError("unknown argument " + args[i]);
            logoff = true;
        }
        nrv::SessionEndOutcome outcome = nrv::PlaySessionEnd(logoff, false);
        if (outcome.ended)
            std::cout << "session ended (" << Windows(outcome.asked) << ")\n";
        else
            std::cout << "session end refused by " << Windows(outcome.refused)
                      << "; the session goes on\n";
        return 0;
    }
    if (event == "resume" || event == "userchanged") {
        if (args.size() != 1) throw UsageError(event + " takes no arguments");
        int reached = event == "resume" ? nrv::PlayResume() : nrv::PlayUserChanged();
        std::cout << event << " sent to " << Windows(reached) << "\n";
        return 0;
    }
    if (event == "taskbar") {
        if (args.size() != 1) throw UsageError("taskbar takes no arguments");
        std::cout << "taskbar restarted; TaskbarCreated posted to "
                  << Windows(nrv::PlayTaskbarRestart()) << "\n";
        return 0;
    }
    if (event == "devicechange") {
        if (args.size() > 2) throw UsageError("devicechange takes one kind of change");
        int reached = nrv::PlayDeviceChange(DeviceEvents(args.size() == 2 ? args[1] : "arrival"));
        std::cout << "devicechange sent to " << Windows(reached) << "\n";
        return 0;
    }
    throw UsageError("unknown event " + event);
}

const CommandRegistrar kSignal(
    {"signal", "signal endsession [--logoff]|resume|devicechange [KIND]|userchanged|taskbar",
     "Plays one of the machine's own events to every top-level window, as Windows sends it:\n\n"
     "  endsession     WM_QUERYENDSESSION to every window, then WM_ENDSESSION (TRUE when no "
     "window\n"
     "                 refused; with --logoff, lParam carries ENDSESSION_LOGOFF)\n"
     "  resume         WM_POWERBROADCAST with PBT_APMRESUMESUSPEND (7)\n"
     "  devicechange   WM_DEVICECHANGE: KIND arrival (0x8000, then 7; the default), removal\n"
     "                 (0x8004, then 7), nodes (DBT_DEVNODES_CHANGED, 7), config\n"
     "                 (DBT_CONFIGCHANGED, 0x18) or a NUMBER\n"
     "  userchanged    WM_USERCHANGED (0x54)\n"
     "  taskbar        a taskbar restart: the notification area forgets every icon and\n"
     "                 \"TaskbarCreated\" is posted to every top-level window",
     true, false, RunSignal,
     "play a machine event to every window: session end, resume, taskbar restart"});

}  // namespace
}  // namespace nrvtool
