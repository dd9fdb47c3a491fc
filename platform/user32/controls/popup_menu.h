// The window an open pop-up menu is (class "#32768"): a top-level window of the machine's desktop
// while TrackPopupMenu tracks it, so that other programs see it, draw it, list its items and
// click them like any window.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/include/menus.h"

namespace nrv {

// Whether HWND is the menu the calling thread is tracking.
bool IsTrackedMenuWindow(HWND hwnd);
// The items of the tracked menu window: command id, text (UTF-8, without & marks), rectangle on
// the screen, and whether each is a separator, a pop-up, grayed, checked, highlighted.
nlohmann::json TrackedMenuItems(HWND hwnd);
// Where in the menu window's client area the command item with id ID, or else with text TEXT
// (UTF-8, without & marks), lies: its middle, and whether it can be chosen (not grayed or
// disabled). Nothing when no command item answers.
struct MenuItemSpot {
    POINT middle{};
    bool enabled = false;
};
std::optional<MenuItemSpot> TrackedMenuItemSpot(HWND hwnd, std::optional<int> id,
                                                const std::string& text);

// Tracks the pop-up of a menu bar's item at AT (its command posted to OWNER): 0 when it closed,
// -1 or 1 when the left or right arrow asked for the bar's item on that side.
int TrackBarPopup(HMENU menu, POINT at, HWND owner);

// The machine's mouse went down outside the menus: every open menu of the machine except EXCEPT
// and the menus of its cascade is told to close (WM_CANCELMODE).
void CancelOpenMenus(HWND except);

}  // namespace nrv
