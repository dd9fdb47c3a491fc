#include "tests/platform/user32/window_test_support.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/include/nrv/clock_driver.h"
#include "platform/include/threads.h"
#include "platform/include/user_messages.h"
#include "tests/support/open_menu.h"

namespace nrvtest {

WindowLog& WindowLog::Instance() {
    static WindowLog log;
    return log;
}

const char* WindowLog::ClassName() {
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &WindowLog::Proc;
        wc.lpszClassName = "NrvTestWindow";
        RegisterClass(&wc);
        return "NrvTestWindow";
    }();
    return name;
}

void WindowLog::Clear() {
    std::lock_guard lock(lock_);
    messages_.clear();
    handler = nullptr;
}

std::vector<LoggedMessage> WindowLog::Messages() {
    std::lock_guard lock(lock_);
    return messages_;
}

std::vector<LoggedMessage> WindowLog::Of(UINT message) {
    std::vector<LoggedMessage> found;
    for (const auto& m : Messages())
        if (m.message == message) found.push_back(m);
    return found;
}

std::vector<UINT> WindowLog::MessagesOf(HWND hwnd) {
    std::vector<UINT> found;
    for (const auto& m : Messages())
        if (m.hwnd == hwnd) found.push_back(m.message);
    return found;
}

LRESULT CALLBACK WindowLog::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowLog& log = Instance();
    {
        std::lock_guard lock(log.lock_);
        log.messages_.push_back({hwnd, message, wParam, lParam});
    }
    LRESULT result = 0;
    if (log.handler && log.handler(hwnd, message, wParam, lParam, result)) return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TestWindow::TestWindow(const char* title, DWORD style, HWND parent)
    : hwnd_(CreateWindowEx(0, WindowLog::ClassName(), title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, nullptr)) {}

TestWindow::~TestWindow() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

std::string AsPerson(HWND window, const std::vector<nrv::InputAction>& actions,
                     const std::string& menuItem) {
    std::string problems;
    std::atomic<bool> done{false};
    DWORD loop = GetCurrentThreadId();
    std::thread person([&] {
        for (const auto& action : actions) problems += nrv::SendInput(window, action, 5000);
        if (!menuItem.empty()) {
            HWND menu = nullptr;
            for (int i = 0; i < 2000 && !menu; ++i) {
                menu = OpenMenuWindow();
                if (!menu) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            nrv::InputAction choose;
            choose.action = "click";
            choose.item = menuItem;
            problems += menu ? nrv::SendInput(menu, choose, 5000) : "no menu";
        }
        done = true;
        PostThreadMessage(loop, WM_NULL, 0, 0);
    });
    MSG msg{};
    while (!done && GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    person.join();
    nrv::PumpMessages();
    return problems;
}

namespace {

nrv::InputAction Action(const char* action, int control) {
    nrv::InputAction a;
    a.action = action;
    a.control = control;
    return a;
}

}  // namespace

nrv::InputAction ClickAt(int control, POINT at, std::optional<POINT> drag, bool shift) {
    nrv::InputAction a = Action("click", control);
    a.at = at;
    a.drag = drag;
    a.shift = shift;
    return a;
}

nrv::InputAction TypeInto(int control, const std::string& text) {
    nrv::InputAction a = Action("type", control);
    a.text = text;
    return a;
}

nrv::InputAction KeyPress(UINT key, bool ctrl) {
    nrv::InputAction a = Action("key", 0);
    a.key = key;
    a.ctrl = ctrl;
    return a;
}

nrv::InputAction WheelTurn(int control, int notches) {
    nrv::InputAction a = Action("wheel", control);
    a.notches = notches;
    return a;
}

}  // namespace nrvtest
