// A window class for the window-system tests: every message a window gets is logged, and a test
// may answer some messages itself.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/include/user_windows.h"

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

}  // namespace nrvtest
