// The menu API over this process's menu table: menus built item by item or loaded from the
// program's resources, and what a program asks of their items.
#include <algorithm>
#include <cstring>

#include "platform/include/menus.h"
#include "platform/include/threads.h"
#include "platform/user32/controls/menu_table.h"
#include "platform/user32/windows/resource_script.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// Bits outside this mask, such as MF_BYPOSITION, are not stored with an item.
constexpr UINT kItemFlags = MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED;

HMENU BuildMenu(const std::vector<MenuItemTemplate>& items, bool popup) {
    HMENU menu = AddMenu(popup);
    for (const MenuItemTemplate& t : items) {
        MenuItem item{t.flags, t.id, t.text, nullptr};
        // The inner menu has to be built before the item is appended, because AppendMenuItem
        // refuses a pop-up handle that is not in the table yet.
        if (t.flags & MF_POPUP) item.popup = BuildMenu(t.items, true);
        AppendMenuItem(menu, item);
    }
    return menu;
}

// The item named by command or position, searched through the pop-ups when by command.
std::optional<MenuItem> FindItem(HMENU menu, UINT which, UINT how) {
    auto contents = FindMenu(menu);
    if (!contents) return std::nullopt;
    // A position counts separators too and looks at this menu alone, without going into its
    // pop-ups.
    if (how & MF_BYPOSITION) {
        if (which >= contents->items.size()) return std::nullopt;
        return contents->items[which];
    }
    for (const MenuItem& item : contents->items) {
        // Pop-ups and separators added through AppendMenu keep id 0, so without the flag test a
        // search for command 0 would stop at one of them. The search is depth first: an item
        // inside an earlier pop-up is found before a later item of this menu.
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == which) return item;
        if (item.popup)
            if (auto inner = FindItem(item.popup, which, how)) return inner;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace nrv

HMENU CreateMenu() {
    return nrv::AddMenu(false);
}

HMENU CreatePopupMenu() {
    return nrv::AddMenu(true);
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    nrv::MenuItem item;
    item.flags = uFlags & nrv::kItemFlags;
    // For a pop-up, uIDNewItem carries the handle of the menu to open; for a plain item it carries
    // the command.
    if (uFlags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(uIDNewItem);
        if (!nrv::FindMenu(item.popup)) return FALSE;
    } else if (!(uFlags & MF_SEPARATOR)) {
        // Commands are 16 bits wide, as WM_COMMAND carries them in the low word of its wParam:
        // 0x12345 is stored as 0x2345.
        item.id = static_cast<UINT>(uIDNewItem & 0xFFFF);
    }
    if (!(uFlags & MF_SEPARATOR)) item.text = lpNewItem ? lpNewItem : "";
    return nrv::AppendMenuItem(hMenu, item) ? TRUE : FALSE;
}

HMENU LoadMenu(HINSTANCE, LPCSTR lpMenuName) {
    const std::string key = nrv::ResourceKey(lpMenuName);
    auto resources = nrv::ProgramResources("menus", key);
    if (!resources) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto items = nrv::MenuFromResources(*resources, key);
    // The outermost menu is made as a bar, and the menus nested in it as pop-ups.
    return items ? nrv::BuildMenu(*items, false) : nullptr;
}

BOOL DestroyMenu(HMENU hMenu) {
    return nrv::RemoveMenu(hMenu) ? TRUE : FALSE;
}

HMENU GetMenu(HWND hWnd) {
    // Another process's window has no menu of this process's.
    auto record = nrv::LookUpWindow(hWnd).own;
    if (!record) return nullptr;
    return record->state.With(
        [](const nrv::WindowState& s) { return s.TopLevel() ? s.menu : nullptr; });
}

BOOL IsMenu(HMENU hMenu) {
    return nrv::FindMenu(hMenu) ? TRUE : FALSE;
}

// Null comes back for a negative or too large position and for a plain item alike.
HMENU GetSubMenu(HMENU hMenu, int nPos) {
    auto item =
        nPos < 0 ? std::nullopt : nrv::FindItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    return item ? item->popup : nullptr;
}

int GetMenuItemCount(HMENU hMenu) {
    auto contents = nrv::FindMenu(hMenu);
    return contents ? static_cast<int>(contents->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    auto item =
        nPos < 0 ? std::nullopt : nrv::FindItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    // A pop-up has no command, so it answers -1 just as a missing item does.
    if (!item || (item->flags & MF_POPUP)) return static_cast<UINT>(-1);
    return item->id;
}

// Copies the text with its & marks. cchMax includes the terminator: with 5, "Options" becomes
// "Opti" and the result is 4. Without a usable buffer the result is the full length, and a missing
// item gives 0 and an empty string.
int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT uFlag) {
    auto item = nrv::FindItem(hMenu, uIDItem, uFlag);
    if (!item) {
        if (lpString && cchMax > 0) *lpString = '\0';
        return 0;
    }
    if (!lpString || cchMax <= 0) return static_cast<int>(item->text.size());
    std::size_t n = std::min(item->text.size(), static_cast<std::size_t>(cchMax - 1));
    std::memcpy(lpString, item->text.data(), n);
    lpString[n] = '\0';
    return static_cast<int>(n);
}
