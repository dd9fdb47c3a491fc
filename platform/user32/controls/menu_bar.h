// A top-level window's menu bar: the row below the caption where its menu's items stand side by
// side, drawn in the era's look; a press on an item opens that item's pop-up below it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/include/menus.h"
#include "platform/include/wingdi.h"

namespace nrv {

constexpr int kMenuBarHeight = 19;

// The font of menus, bars and pop-ups alike (8-point MS Sans Serif).
HFONT MenuFont();

struct MenuBarItem {
    RECT rect{};  // in the window's coordinates (relative to its top-left corner)
    std::string text;
    HMENU popup = nullptr;
    UINT id = 0;
    UINT flags = 0;
};

// The bar of a window of SIZE with STYLE: its items where they stand.
std::vector<MenuBarItem> LayOutMenuBar(HMENU menu, DWORD style, DWORD exStyle, SIZE size);
// Draws the bar of the window whose top-left corner is at (0, 0) of the context.
void DrawMenuBar(HDC dc, HMENU menu, DWORD style, DWORD exStyle, SIZE size);
// The bar's items as the window tree lists them: text (UTF-8, without & marks), screen rectangle.
nlohmann::json MenuBarItems(HWND hwnd);
// The screen point in the middle of the bar item with TEXT (UTF-8, without & marks); false when
// the window has no such item.
bool MenuBarItemPoint(HWND hwnd, const std::string& text, POINT& point);
// WM_NCLBUTTONDOWN on the bar at screen point AT: the item there opens its pop-up below it (its
// command goes to the window), drawn pressed while it is open; the left and right arrows go on to
// the pop-ups of the items beside it. A plain item's command is posted at once.
void PressMenuBar(HWND hwnd, POINT at);

}  // namespace nrv
