// Clicks through the dialogs a test opens on its own thread, as a person would: each step waits
// until a dialog with its title is shown and enabled (a dialog under a modal one is not), then
// clicks one of its controls. The steps run from the thread's message loop, so from inside the
// modal loops the code under test runs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/include/dialogs.h"
#include "platform/include/threads.h"
#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"

namespace nrvtest {

class ScriptedClicks {
public:
    // Clicks CONTROL of the dialog titled TITLE (none when 0: the look acts instead); when EDIT
    // is given, TEXT is typed into that control of the dialog first.
    struct Step {
        Step(std::string title, int control, int edit = 0, std::string text = {})
            : title(std::move(title)), control(control), edit(edit), text(std::move(text)) {}
        std::string title;
        int control;
        int edit;
        std::string text;
        // Looks at the dialog before the click (its texts, its picture).
        std::function<void(HWND dialog)> look = {};
    };

    explicit ScriptedClicks(std::vector<Step> steps) : steps_(std::move(steps)) {
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "NrvScriptedClicks";
        RegisterClass(&wc);
        window_ = CreateWindowEx(0, "NrvScriptedClicks", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, this);
        PostMessage(window_, WM_APP, 0, 0);
    }
    ~ScriptedClicks() { DestroyWindow(window_); }
    ScriptedClicks(const ScriptedClicks&) = delete;
    ScriptedClicks& operator=(const ScriptedClicks&) = delete;

    // How many steps were clicked.
    std::size_t Done() const { return next_; }

private:
    // Bounds the waiting: a dialog that never comes ends the script.
    static constexpr int kMaxLooks = 20000;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtr(hwnd, GWLP_USERDATA,
                             reinterpret_cast<LONG_PTR>(
                                 reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<ScriptedClicks*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (message == WM_APP && self) {
            self->Look();
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    void Look() {
        if (next_ >= steps_.size() || ++looks_ > kMaxLooks) return;
        if (HWND dialog = Shown(steps_[next_].title)) {
            if (steps_[next_].edit)
                SetDlgItemText(dialog, steps_[next_].edit, steps_[next_].text.c_str());
            if (steps_[next_].look) steps_[next_].look(dialog);
            if (HWND control =
                    steps_[next_].control ? GetDlgItem(dialog, steps_[next_].control) : nullptr) {
                PostMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
                PostMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
            }
            ++next_;
        }
        PostMessage(window_, WM_APP, 0, 0);
    }

    // A visible, enabled dialog of this thread with that title.
    static HWND Shown(const std::string& title) {
        struct Search {
            const std::string* title;
            HWND found;
        } search{&title, nullptr};
        EnumWindows(
            [](HWND hwnd, LPARAM lParam) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lParam);
                char text[256] = {};
                GetWindowText(hwnd, text, sizeof text);
                if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId() &&
                    IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && *s->title == text) {
                    s->found = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int looks_ = 0;
    HWND window_ = nullptr;
};

}  // namespace nrvtest
