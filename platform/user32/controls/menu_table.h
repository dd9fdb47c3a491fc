// The menus of this process, kept by handle: each a menu bar or a pop-up with its items. A
// pop-up item's menu belongs to the menu that holds it and goes with it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/include/menus.h"

namespace nrv {

struct MenuItem {
    UINT flags = 0;         // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT id = 0;            // the command of a plain item
    std::string text;       // Windows-1252, with its & marks
    HMENU popup = nullptr;  // the menu a pop-up item opens
};

struct MenuContents {
    bool popup = false;
    std::vector<MenuItem> items;
};

// An item's text as a person reads it: the & marks gone ("&&" is one &).
std::string TextWithoutMarks(const std::string& text);

HMENU AddMenu(bool popup);
// A copy of the menu's items; nothing (with ERROR_INVALID_MENU_HANDLE) when there is no such menu.
std::optional<MenuContents> FindMenu(HMENU menu);
bool AppendMenuItem(HMENU menu, const MenuItem& item);
// Removes the menu and every pop-up it holds; false when there is no such menu.
bool RemoveMenu(HMENU menu);
// How many menus the process holds.
std::size_t MenuCount();

}  // namespace nrv
