// nrvmachine tray: the icons of the taskbar's notification area, and the mouse over them as the
// taskbar reports it to the icons' owners.
#include <iomanip>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/include/menus.h"
#include "platform/include/user_messages.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/notification_area.h"
#include "platform/user32/controls/popup_menu.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/tray_places.h"

namespace nrvtool {
namespace {

using nrv::tray::NotifyIcon;

std::string Hex(std::uintptr_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

int List(const std::vector<std::string>& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a != "--json") throw UsageError("unknown option " + a);
        json = true;
    }
    auto icons = nrv::tray::Icons();
    if (json) {
        for (const NotifyIcon& icon : icons) {
            std::cout << nlohmann::json{{"window",
                                         Hex(reinterpret_cast<std::uintptr_t>(icon.owner))},
                                        {"id", icon.id},
                                        {"pid", icon.pid},
                                        {"callbackMessage", icon.callbackMessage},
                                        {"icon", icon.icon},
                                        {"tip", nrv::Cp1252ToUtf8(icon.tip)}}
                             .dump()
                      << "\n";
        }
        return 0;
    }
    if (icons.empty()) std::cout << "the notification area is empty\n";
    for (const NotifyIcon& icon : icons) {
        std::cout << std::left << std::setw(10) << Hex(reinterpret_cast<std::uintptr_t>(icon.owner))
                  << " id " << std::setw(5) << icon.id << " \"" << nrv::Cp1252ToUtf8(icon.tip)
                  << "\"  (callback " << Hex(icon.callbackMessage) << ", process " << icon.pid
                  << ")\n";
    }
    return 0;
}

// ICON: its id, its tip, or WINDOW:ID; exactly one icon must answer to it.
PlacedIcon FindIcon(const std::string& name) {
    std::vector<PlacedIcon> found;
    for (const PlacedIcon& placed : PlacedIcons()) {
        const NotifyIcon& icon = placed.icon;
        std::string tip = nrv::Cp1252ToUtf8(icon.tip);
        std::string pair =
            Hex(reinterpret_cast<std::uintptr_t>(icon.owner)) + ":" + std::to_string(icon.id);
        if (name != std::to_string(icon.id) && name != tip && name != pair) continue;
        found.push_back(placed);
    }
    if (found.empty()) throw CommandError("no icon " + name + " in the notification area");
    if (found.size() > 1)
        throw CommandError("more than one icon answers to " + name + "; name it WINDOW:ID");
    return found.front();
}

int Gesture(const std::string& gesture, const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError(gesture + " needs ICON");
    PlacedIcon placed = FindIcon(args[0]);
    if (std::string problem = PlayGesture(placed, gesture); !problem.empty())
        throw CommandError(problem);
    std::cout << gesture << " posted to "
              << Hex(reinterpret_cast<std::uintptr_t>(placed.icon.owner)) << "\n";
    return 0;
}

int RunTray(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--json") return List(args);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "click" || args[0] == "dblclick" || args[0] == "rclick" || args[0] == "move")
        return Gesture(args[0], rest);
    throw UsageError("unknown subcommand " + args[0] + " (click, dblclick, rclick, move)");
}

const CommandRegistrar kTray(
    {"tray", "tray [--json] | click ICON | dblclick ICON | rclick ICON | move ICON",
     "Lists the icons of the taskbar's notification area (owner window, id, tip, callback\n"
     "message), or plays the mouse over one as the taskbar reports it to its owner:\n"
     "  move       WM_MOUSEMOVE\n"
     "  click      WM_LBUTTONDOWN, WM_LBUTTONUP\n"
     "  dblclick   WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP\n"
     "  rclick     WM_RBUTTONDOWN, WM_RBUTTONUP\n"
     "each posted as the icon's callback message with wParam the icon's id and lParam the mouse\n"
     "message. ICON is the icon's id, its tip, or WINDOW:ID. The mouse cursor moves over the\n"
     "icon first (the taskbar runs along the bottom of the screen, its notification area at\n"
     "the right end, one icon every 20 pixels in the order they were added), and a click\n"
     "closes any open menu, as a click outside it does.",
     true, false, RunTray, "the notification area's icons, and mouse clicks on them"});

}  // namespace
}  // namespace nrvtool
