// What the process's message boxes and beeps showed, and answers for the boxes to come: how tests
// read and play the person at the machine's desktop.
#pragma once

#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrv {

struct DesktopNotice {
    enum class Kind { MessageBox, Beep };
    Kind kind = Kind::MessageBox;
    HWND owner = nullptr;
    std::string text;  // Windows-1252, as the program gave it
    std::string caption;
    UINT type = 0;   // the box's flags, or the beep's sound
    int result = 0;  // the button that closed the box
};

// What the process's message boxes and beeps have shown so far, oldest first.
std::vector<DesktopNotice> RecordedNotices();
void ClearRecordedNotices();
// The next message box (of any thread) returns `button` instead of its default; answers queue up.
void AnswerNextMessageBox(int button);
// The button a box of type `uType` returns when nobody presses one.
int DefaultMessageBoxButton(UINT uType);

}  // namespace nrv
