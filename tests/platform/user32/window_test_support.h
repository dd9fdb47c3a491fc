// A window class for the window-system tests: every message a window gets is logged, and a test
// may answer some messages itself.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/user_windows.h"
#include "platform/user32/remote/window_requests.h"

namespace nrvtest {

struct LoggedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WindowLog {
public:
    static WindowLog& Instance();
    // Registers the class (once per process) and clears the log and the handler.
    static const char* ClassName();
    void Clear();
    std::vector<LoggedMessage> Messages();
    // The logged messages of one kind only.
    std::vector<LoggedMessage> Of(UINT message);
    std::vector<UINT> MessagesOf(HWND hwnd);
    // Answers a message before the default handling; return true when it handled it.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> handler;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::mutex lock_;
    std::vector<LoggedMessage> messages_;
};

// A top-level window of the logging class, destroyed with the object.
class TestWindow {
public:
    explicit TestWindow(const char* title = "test", DWORD style = WS_OVERLAPPEDWINDOW,
                        HWND parent = nullptr);
    ~TestWindow();
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_;
};

// What a person does to WINDOW, from another thread through the window system's input path,
// while the calling thread's loop handles it; MENU_ITEM, when given, is then chosen in the menu
// the actions opened. The problems reported, empty when none.
std::string AsPerson(HWND window, const std::vector<nrv::InputAction>& actions,
                     const std::string& menuItem = "");

// The actions: a click at a point of a control (with a drag, with Shift held), typing, a key
// (with Ctrl held), the wheel.
nrv::InputAction ClickAt(int control, POINT at, std::optional<POINT> drag = {}, bool shift = false);
nrv::InputAction TypeInto(int control, const std::string& text);
nrv::InputAction KeyPress(UINT key, bool ctrl = false);
nrv::InputAction WheelTurn(int control, int notches);

}  // namespace nrvtest
