// A message box as a window of the desktop: a dialog of class #32770 with the icon, the text
// and the buttons its flags ask for, laid out as Windows 95 lays one out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

struct MessageBoxButton {
    int id;            // IDOK, IDCANCEL, ...
    const char* text;  // Windows-1252, with its & mark
};

// The buttons of a box of type UTYPE (MB_OK when the type names none), left to right.
std::vector<MessageBoxButton> MessageBoxButtons(UINT uType);

struct MessageBoxShowing {
    HWND owner = nullptr;  // a window of this process, or null
    std::string text;      // Windows-1252
    std::string caption;
    UINT type = 0;
    // Taken at once, without waiting for anyone: the box is shown and closed with this button.
    std::optional<int> answer;
};

struct MessageBoxOutcome {
    int button = 0;  // 0 when the box went without an answer (its thread's loop ended)
    std::string answeredBy;
};

// Makes the box, shows it in front and active (SHOWN is told its window then), and either takes
// the preset answer at once or runs it modally, its owner disabled meanwhile (all the thread's
// windows for MB_TASKMODAL without an owner), until a button, Enter or Escape (as Cancel where
// there is one, or as OK alone) answers it. Nothing when the window cannot be made.
std::optional<MessageBoxOutcome> RunMessageBoxWindow(const MessageBoxShowing& box,
                                                     const std::function<void(HWND)>& shown);

}  // namespace nrv
