// nrvmachine click, type, key, close: what a person does to a window, through the owning
// thread's queue, waiting until that thread has handled it.
#include <cstdlib>
#include <iostream>
#include <map>

#include "platform/include/dialogs.h"
#include "platform/user32/remote/window_requests.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/desktop_click.h"
#include "tools/nrvmachine/window_lookup.h"

namespace nrvtool {
namespace {

constexpr int kPatienceMs = 5000;

int ControlId(const std::string& text) {
    return static_cast<int>(static_cast<long long>(ParseNumber(text, "CONTROL")));
}

bool IsNumber(const std::string& text) {
    char* end = nullptr;
    std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && end && *end == '\0';
}

UINT KeyCode(const std::string& name) {
    static const std::map<std::string, UINT> keys = {
        {"enter", VK_RETURN}, {"return", VK_RETURN}, {"escape", VK_ESCAPE},  {"esc", VK_ESCAPE},
        {"tab", VK_TAB},      {"space", VK_SPACE},   {"backspace", VK_BACK}, {"delete", VK_DELETE},
        {"up", VK_UP},        {"down", VK_DOWN},     {"left", VK_LEFT},      {"right", VK_RIGHT},
        {"home", VK_HOME},    {"end", VK_END},       {"f1", VK_F1},          {"f2", VK_F2},
        {"pgup", VK_PRIOR},   {"pageup", VK_PRIOR},  {"pgdn", VK_NEXT},      {"pagedown", VK_NEXT},
    };
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto it = keys.find(lower); it != keys.end()) return it->second;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
    const unsigned long long code = ParseNumber(name, "KEY");
    if (name[0] == '-' || code == 0 || code > 0xFE)
        throw UsageError("KEY must be a key's name or a virtual-key number 1 to 254, not " + name);
    return static_cast<UINT>(code);
}

int Act(const std::string& windowName, const nrv::InputAction& input, const std::string& done) {
    auto window = FindNamedWindow(windowName);
    std::string problem = nrv::SendInput(window.hwnd, input, kPatienceMs);
    if (!problem.empty()) throw CommandError(problem);
    std::cout << done << "\n";
    return 0;
}

// "X,Y" of --at and --drag.
POINT PointOf(const std::string& option, const std::string& text) {
    auto comma = text.find(',');
    if (comma == std::string::npos) throw UsageError(option + " needs X,Y");
    return POINT{static_cast<LONG>(ParseNumber(text.substr(0, comma), "X")),
                 static_cast<LONG>(ParseNumber(text.substr(comma + 1), "Y"))};
}

int RunClick(const std::vector<std::string>& all) {
    nrv::InputAction input;
    input.action = "click";
    bool right = false;
    std::vector<std::string> args;
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool valued = all[i] == "--index" || all[i] == "--at" || all[i] == "--drag";
        if (valued && i + 1 == all.size()) throw UsageError(all[i] + " needs a value");
        if (all[i] == "--index")
            input.index = static_cast<int>(ParseNumber(all[++i], "INDEX"));
        else if (all[i] == "--at")
            input.at = PointOf("--at", all[++i]);
        else if (all[i] == "--drag")
            input.drag = PointOf("--drag", all[++i]);
        else if (all[i] == "--double")
            input.twice = true;
        else if (all[i] == "--right")
            right = true;
        else if (all[i] == "--shift")
            input.shift = true;
        else
            args.push_back(all[i]);
    }
    if (args.size() == 1 && args[0] == "desktop") {
        if (!input.at) throw UsageError("click desktop needs --at X,Y");
        std::string gesture = right ? "rclick" : input.twice ? "dblclick" : "click";
        std::cout << ClickDesktop(*input.at, gesture) << "\n";
        return 0;
    }
    input.right = right;
    if (args.size() != 2) throw UsageError("needs WINDOW CONTROL");
    // A number is a control (or a menu's command); anything else a menu item's text.
    if (IsNumber(args[1]))
        input.control = ControlId(args[1]);
    else
        input.item = args[1];
    return Act(args[0], input, "clicked " + args[1]);
}

int RunType(const std::vector<std::string>& args) {
    if (args.size() != 3) throw UsageError("needs WINDOW CONTROL TEXT");
    nrv::InputAction input;
    input.action = "type";
    input.control = ControlId(args[1]);
    input.text = args[2];
    return Act(args[0], input, "typed into " + args[1]);
}

int RunKey(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError("needs WINDOW KEY");
    nrv::InputAction input;
    input.action = "key";
    std::string key = args[1];
    // Modifiers before the key, in any order: shift+ctrl+end.
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, flag] : {std::pair{"shift+", &input.shift}, {"ctrl+", &input.ctrl}}) {
            std::string p = prefix;
            if (key.size() > p.size() && key.compare(0, p.size(), p) == 0) {
                *flag = true;
                key = key.substr(p.size());
                more = true;
            }
        }
    }
    input.key = KeyCode(key);
    return Act(args[0], input, "pressed " + args[1]);
}

int RunHover(const std::vector<std::string>& all) {
    nrv::InputAction input;
    input.action = "hover";
    std::vector<std::string> args;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--at" && i + 1 < all.size())
            input.at = PointOf("--at", all[++i]);
        else
            args.push_back(all[i]);
    }
    if (args.size() != 2) throw UsageError("needs WINDOW CONTROL or menu ITEM");
    if (IsNumber(args[1]))
        input.control = ControlId(args[1]);
    else
        input.item = args[1];
    return Act(args[0], input, "the mouse is over " + args[1]);
}

int RunWheel(const std::vector<std::string>& args) {
    if (args.size() != 2 && args.size() != 3) throw UsageError("needs WINDOW [CONTROL] NOTCHES");
    nrv::InputAction input;
    input.action = "wheel";
    if (args.size() == 3) input.control = ControlId(args[1]);
    input.notches = static_cast<int>(ParseNumber(args.back(), "NOTCHES"));
    if (input.notches == 0) throw UsageError("NOTCHES must not be 0");
    return Act(args[0], input, "turned the wheel " + args.back());
}

int RunClose(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("needs WINDOW");
    nrv::InputAction input;
    input.action = "close";
    return Act(args[0], input, "closed " + args[0]);
}

const CommandRegistrar kClick(
    {"click",
     "click WINDOW CONTROL [--index N] [--at X,Y] [--drag DX,DY] [--double] [--shift] "
     "[--right] | click WINDOW BAR-ITEM | click menu ITEM | "
     "click desktop --at X,Y [--double|--right]",
     "Clicks a control with the left mouse button, in its middle.\n\n"
     "WINDOW is a top-level window by handle, title or class; CONTROL a control\n"
     "identifier anywhere in it (a shown one first: the pages of a property sheet\n"
     "share ids). A disabled or hidden control cannot be clicked. --index N aims at\n"
     "line N of a list box or tab N of a tab control (from 0; a line scrolled out\n"
     "of view cannot be clicked); --at X,Y clicks X,Y\n"
     "pixels from the top left of the control, or of that line or tab (a check\n"
     "list's box is at the left of its line); --double clicks twice, the second\n"
     "time as a double click. A point beside the client area, on the control's\n"
     "scroll bar (--at 150,5 on a list 150 pixels wide), presses the bar there: an\n"
     "arrow scrolls a line, the track a page. --drag DX,DY moves the mouse DX,DY\n"
     "pixels with the button held before letting it go: on a scroll bar's thumb it\n"
     "drags the thumb, in an edit it selects. --shift holds Shift (in an edit the\n"
     "click extends the selection); --right clicks with the right button (an edit\n"
     "opens its menu: Recortar, Copiar, Colar, Excluir, Selecionar tudo).\n\n"
     "In an open pop-up menu (the window `menu`, of class #32768) it chooses an item:\n"
     "ITEM is its command identifier or its text (without & marks), and the command\n"
     "goes to the menu's owner. A grayed item cannot be chosen. On a window with a\n"
     "menu bar, a text names an item of the bar: its pop-up opens below it. A click\n"
     "on any other window closes the open menu first, as a click beside it would.\n\n"
     "`click desktop --at X,Y` clicks the desktop picture (`screenshot FILE`) there,\n"
     "on its taskbar: a tray icon gets what the taskbar reports for the click (a\n"
     "double click with --double, the right button with --right), as `tray` plays\n"
     "it; a window's button brings that window up (or, while a modal window it owns\n"
     "is open, that one).",
     true, false, RunClick, "click a control with the left mouse button"});
const CommandRegistrar kType(
    {"type", "type WINDOW CONTROL TEXT",
     "Clicks into a control and types TEXT (UTF-8) into it, one character at a\n"
     "time.\n\nWINDOW and CONTROL as for click.",
     true, false, RunType, "type text into a control"});
const CommandRegistrar kKey(
    {"key", "key WINDOW KEY",
     "Presses and releases a key where the window's focus is: enter, escape, tab,\n"
     "space, backspace, delete, up, down, left, right, home, end, pgup, pgdn, f1,\n"
     "f2, a letter or digit, or a virtual-key number; shift+KEY holds Shift\n"
     "meanwhile (shift+tab moves the focus backwards), ctrl+KEY holds Ctrl\n"
     "(ctrl+end, ctrl+c; shift+ctrl+end holds both). While a menu is open (the window `menu`) the\n"
     "keys go to it: up and down move its highlight, enter chooses, escape closes it.",
     true, false, RunKey, "press a key where a window's focus is"});
const CommandRegistrar kHover(
    {"hover", "hover WINDOW CONTROL [--at X,Y] | hover menu ITEM",
     "Moves the mouse over a control (its middle, or X,Y from its top left) without a\n"
     "button held, or in an open menu over an item (by command id or text): the item\n"
     "is highlighted, and a pop-up item's menu opens beside it.\n\n"
     "WINDOW and CONTROL as for click.",
     true, false, RunHover, "move the mouse over a control or a menu item"});
const CommandRegistrar kWheel(
    {"wheel", "wheel WINDOW [CONTROL] NOTCHES",
     "Turns the mouse wheel over a control (or where the window's focus is)\n"
     "NOTCHES notches: positive away from you, which scrolls up, negative towards\n"
     "you, which scrolls down. A notch scrolls three lines; a control that does\n"
     "not scroll leaves the wheel to its parent.\n\nWINDOW and CONTROL as for click.",
     true, false, RunWheel, "turn the mouse wheel over a control"});
const CommandRegistrar kClose(
    {"close", "close WINDOW",
     "Closes a window with its close box (WM_SYSCOMMAND SC_CLOSE): a dialog takes\n"
     "it as its cancel button.",
     true, false, RunClose, "close a window with its close box"});

}  // namespace
}  // namespace nrvtool
