// What another program of the machine may ask of a process's windows, which only that process
// can answer: a window drawn as a person would see it, and the tree of its child windows. A
// request is a message of the window system's own range sent to the top-level window; the
// owning thread answers it inside its message loop and leaves the result in the machine's
// state/requests/ folder, named by the asker's process id and a request number. An input
// request is answered at once with an InputAnswer; when its messages have all been handled the
// owner tells the asker with WM_NRV_INPUT_DONE, posted to the asker's message endpoint.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/drivers/image_surface.h"
#include "platform/include/wintypes.h"

// The window system's own messages (never given to window procedures).
#define WM_NRV_RENDER 0x0390  // wParam: asker's pid, lParam: request number
#define WM_NRV_TREE 0x0391    // wParam: asker's pid, lParam: request number
#define WM_NRV_INPUT 0x0392   // wParam: asker's pid, lParam: request number
// Posted to the owning thread after an input's messages, then to the asker's endpoint (with no
// window): the same wParam and lParam.
#define WM_NRV_INPUT_DONE 0x0393
#define WM_NRV_FIRST WM_NRV_RENDER
#define WM_NRV_LAST 0x0395  // the display's input (display_input.h)

namespace nrv {

// The owner's answer to an input request, as both sides read it.
enum class InputAnswer : LRESULT {
    BadRequest = 0,       // not a request the owner understands
    Done = 1,             // the messages are on their way
    NoTarget = 2,         // no such control or menu item
    Unreachable = 3,      // a person could not reach it (disabled, hidden, grayed)
    NoNumberedItems = 4,  // the control has no numbered items
    NoSuchItem = 5,       // it has no item of that number
    WindowDisabled = 6,   // the window takes no input
    NotInView = 7,        // the item is scrolled out of the control's view
    Outside = 8,          // the point asked for lies outside the control and its scroll bars
};

bool IsPlatformRequest(UINT message);
// In the asker's process: a platform message that came to no window (WM_NRV_INPUT_DONE).
void HandlePlatformNote(UINT message, WPARAM wParam, LPARAM lParam);
// On the owning thread: answers a request (1 when the result was left, 0 otherwise).
LRESULT HandlePlatformRequest(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The file of request N of process PID with the given extension (".png", ".json", ...).
std::filesystem::path RequestFile(DWORD pid, LPARAM n, const char* extension);
// A fresh request number of this process.
LPARAM NextRequestNumber();

struct CapturedWindow {
    std::unique_ptr<ImageSurface> image;
    RECT rect{};  // where the window lies on the screen
};

// A top-level window of any process of the machine, drawn by its owner (asked at most the send
// time-out); nothing when the window is gone or its owner does not answer.
std::optional<CapturedWindow> CaptureWindow(HWND hwnd);
// The screen: the desktop colour and every visible top-level window, bottom of the Z order first.
// PLACED, when given, receives where each window drawn lies, top of the Z order first.
struct PlacedWindow {
    HWND hwnd = nullptr;
    RECT rect{};
    bool topmost = false;  // above the taskbar
};
std::unique_ptr<ImageSurface> CaptureDesktop(std::vector<PlacedWindow>* placed = nullptr);
// The window and its children: class, id, text (UTF-8), rectangles, style, visible, enabled; an
// open menu also its items.
std::optional<nlohmann::json> WindowTree(HWND hwnd);

// What a person does to a window: "click" a control (in an open menu, an item), "type" text
// (UTF-8) into one, press a "key" (a virtual-key code) where the focus is, or "close" the window.
// The messages go through the owning thread's queue as a person's would; the call returns once
// that thread has handled them (at most PATIENCE_MS of real time), with a problem (empty when
// none). A click or typing anywhere else closes the machine's open menus first. A click may aim
// at a line of a list box or a tab (INDEX) and at a point (AT) from the top left of the control
// or of that item; without AT it lands in the middle. A point beside the client area, on the
// control's scroll bars, presses the bar there. DRAG moves the mouse that far with the button
// held before it comes up. "wheel" turns the mouse wheel NOTCHES notches over the control
// (positive away from the user), or where the focus is without a control. "hover" moves the
// mouse over a control or a menu's item without a button held.
struct InputAction {
    std::string action;
    int control = 0;   // a control identifier anywhere in the window's tree; in a menu, a command
    std::string item;  // in a menu, the item's text (UTF-8, without & marks) instead
    std::string text;
    UINT key = 0;
    bool shift = false;        // a key pressed (or a click given) with Shift held
    bool ctrl = false;         // a key pressed with Ctrl held
    std::optional<int> index;  // a click on a list box's line or a tab, by number
    std::optional<POINT> at;   // a click there from the top left of the control or its item
    bool twice = false;        // a double click
    bool right = false;        // a click with the right button
    std::optional<POINT>
        drag;         // with the button held, the mouse moves this far before it is let go
    int notches = 0;  // the wheel's turn
};
std::string SendInput(HWND window, const InputAction& input, int patienceMs);
// On the owning thread, while the messages of such an input are being handled: its action
// ("click", "type", "key", "close"); empty otherwise (a person at a display, the program itself).
std::string CurrentInputAction();

}  // namespace nrv
