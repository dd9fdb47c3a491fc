// Clicks on a check list box as a person gives them: into a line's check box or onto its text,
// the line first turned into view with the mouse wheel, posted to the list and delivered through
// the framework's pump.
#pragma once

#include <gtest/gtest.h>

#include "platform/include/dialogs.h"
#include "platform/include/user_messages.h"
#include "tests/support/framework_pump.h"

namespace nrvtest {

inline RECT CheckListLineRect(HWND list, int line) {
    RECT r{};
    if (SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(line),
                    reinterpret_cast<LPARAM>(&r)) == LB_ERR)
        ADD_FAILURE() << "the list has no line " << line;
    return r;
}

// Turns the mouse wheel over the list until the line is in view.
inline void ScrollCheckListLineIntoView(HWND list, int line) {
    RECT client{};
    GetClientRect(list, &client);
    for (int turns = 0; turns < 20; ++turns) {
        RECT r = CheckListLineRect(list, line);
        if (r.top >= 0 && r.bottom <= client.bottom) return;
        short delta = r.top < 0 ? WHEEL_DELTA : -WHEEL_DELTA;
        SendMessage(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
    }
}

// A point of LINE: in its check box, or on its text.
inline POINT CheckListPoint(HWND list, int line, bool inCheckBox) {
    RECT r = CheckListLineRect(list, line);
    return POINT{inCheckBox ? r.left + 6 : r.left + 60, (r.top + r.bottom) / 2};
}

inline void ClickCheckListLine(HWND list, int line, bool inCheckBox) {
    ScrollCheckListLineIntoView(list, line);
    POINT at = CheckListPoint(list, line, inCheckBox);
    PostMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PumpFrameworkMessages();
}

}  // namespace nrvtest
