/*
 * Keeps menus in one map from handle to contents, reached only through Guarded's With. Lookups
 * hand out copies, so callers walk a menu's items without holding the table, and changes go
 * through the functions here. Failures set the last error after With has returned.
 */
#include "platform/user32/controls/menu_table.h"

#include <map>

#include "platform/base/guarded.h"
#include "platform/include/threads.h"

namespace nrv {
namespace {

// Menu handles are numbers from here up, four apart.
constexpr std::uintptr_t kFirstMenu = 0x00F00000;

struct Menus {
    std::map<HMENU, MenuContents> byHandle;
    std::uintptr_t next = kFirstMenu;
};
Guarded<Menus>& Table() {
    static auto* table = new Guarded<Menus>;  // outlives every thread's clean-up
    return *table;
}

// Runs inside the caller's With and recurses on the map itself. The entry is erased before its
// pop-ups are visited, so menus that hold each other in a ring still end the recursion: the second
// visit finds nothing.
void RemoveLocked(Menus& menus, HMENU menu) {
    auto it = menus.byHandle.find(menu);
    if (it == menus.byHandle.end()) return;
    std::vector<MenuItem> items = std::move(it->second.items);
    menus.byHandle.erase(it);
    for (const MenuItem& item : items)
        if (item.popup) RemoveLocked(menus, item.popup);
}

}  // namespace

std::string TextWithoutMarks(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A mark is skipped and the character after it kept, so "&File" gives "File" and "A && B"
        // gives "A & B". A lone & at the very end stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

HMENU AddMenu(bool popup) {
    return Table().With([&](Menus& menus) {
        auto menu = reinterpret_cast<HMENU>(menus.next);
        // The counter only grows, so a removed menu's handle is not given to a later one.
        menus.next += 4;
        menus.byHandle[menu].popup = popup;
        return menu;
    });
}

std::optional<MenuContents> FindMenu(HMENU menu) {
    auto found = Table().With([&](const Menus& menus) -> std::optional<MenuContents> {
        auto it = menus.byHandle.find(menu);
        if (it == menus.byHandle.end()) return std::nullopt;
        return it->second;
    });
    if (!found) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return found;
}

bool AppendMenuItem(HMENU menu, const MenuItem& item) {
    // The checks and the insertion share one With, so the pop-up cannot be removed between them.
    bool added = Table().With([&](Menus& menus) {
        auto it = menus.byHandle.find(menu);
        // A pop-up item opens a menu that exists, never the menu itself.
        if (it == menus.byHandle.end() || item.popup == menu ||
            (item.popup && !menus.byHandle.count(item.popup)))
            return false;
        it->second.items.push_back(item);
        return true;
    });
    if (!added) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return added;
}

std::size_t MenuCount() {
    return Table().With([](const Menus& menus) { return menus.byHandle.size(); });
}

bool RemoveMenu(HMENU menu) {
    bool removed = Table().With([&](Menus& menus) {
        if (!menus.byHandle.count(menu)) return false;
        RemoveLocked(menus, menu);
        return true;
    });
    if (!removed) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return removed;
}

}  // namespace nrv
