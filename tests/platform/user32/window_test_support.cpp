#include "tests/platform/user32/window_test_support.h"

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

}  // namespace nrvtest
