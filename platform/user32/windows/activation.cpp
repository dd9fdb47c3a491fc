#include "platform/user32/windows/activation.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "platform/base/error_mapping.h"
#include "platform/base/guarded.h"
#include "platform/include/dialogs.h"
#include "platform/include/menus.h"
#include "platform/include/threads.h"
#include "platform/machine/desktop_db.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// The owner of a top-level window of this process; null when it has none or is not ours.
HWND OwnerOf(HWND hwnd) {
    auto record = FindWindowRecord(hwnd);
    if (!record) return nullptr;
    auto state = record->state.Lock();
    return state->TopLevel() ? state->parent : nullptr;
}

bool HasTopmostStyle(HWND hwnd) {
    auto record = FindWindowRecord(hwnd);
    return record && (record->state.Lock()->exStyle & WS_EX_TOPMOST) != 0;
}

void SetTopmostStyle(HWND hwnd, bool topmost) {
    auto record = FindWindowRecord(hwnd);
    if (!record) return;
    auto state = record->state.Lock();
    if (topmost)
        state->exStyle |= WS_EX_TOPMOST;
    else
        state->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
}

// Where the keyboard focus was in each window of this process when it lost the activation.
Guarded<std::map<HWND, HWND>>& SavedFocus() {
    static auto* saved = new Guarded<std::map<HWND, HWND>>;
    return *saved;
}

// The window may be active: shown, enabled, and not a menu.
bool CanBeActive(const desktop::TopLevelWindow& w) {
    return w.visible && !w.disabled && w.className != MENU_WINDOW_CLASS;
}

template <class F>
bool Desktop(F work) {
    return ApiCall(ApiFamily::Other, work);
}

}  // namespace

bool OwnerIsTopmost(HWND owner) {
    for (HWND w = owner; w; w = OwnerOf(w))
        if (HasTopmostStyle(w)) return true;
    return false;
}

bool BringGroupToTop(HWND hwnd, std::optional<bool> topmost) {
    std::vector<desktop::TopLevelWindow> all;
    if (!Desktop([&] { all = desktop::TopLevelWindows(); })) return false;
    // The owners as the desktop has them, so that the group of another process's window comes up
    // whole too; how high each window stands now: windows owned by one owner keep their order
    // among themselves, except for the one on the way to HWND, which goes above its brothers.
    std::map<HWND, const desktop::TopLevelWindow*> byHandle;
    std::map<HWND, std::vector<HWND>> owned;
    std::map<HWND, std::size_t> height;
    for (std::size_t i = all.size(); i-- > 0;) {
        byHandle[all[i].hwnd] = &all[i];
        height[all[i].hwnd] = all.size() - i;
        if (all[i].owner) owned[all[i].owner].push_back(all[i].hwnd);
    }
    if (!byHandle.count(hwnd)) return false;
    std::vector<HWND> path{hwnd};
    for (HWND w = hwnd;
         byHandle.count(w) && byHandle[w]->owner && byHandle.count(byHandle[w]->owner);)
        path.push_back(w = byHandle[w]->owner);
    auto onPath = [&](HWND w) { return std::find(path.begin(), path.end(), w) != path.end(); };
    // Into or out of the top-most band: HWND and what it owns; else each keeps its own band.
    std::map<HWND, bool> band;
    std::function<void(HWND)> mark = [&](HWND w) {
        band[w] = *topmost;
        for (HWND o : owned[w]) mark(o);
    };
    if (topmost) mark(hwnd);
    std::vector<std::pair<HWND, bool>> order;
    std::function<void(HWND, bool)> visit = [&](HWND w, bool ownerTopmost) {
        bool own = band.count(w) ? band[w] : byHandle[w]->topmost;
        bool top = ownerTopmost || own;
        SetTopmostStyle(w, top);
        order.emplace_back(w, top);
        std::vector<HWND>& mine = owned[w];
        std::stable_sort(mine.begin(), mine.end(), [&](HWND a, HWND b) {
            if (onPath(a) != onPath(b)) return onPath(b);
            return height[a] < height[b];
        });
        for (HWND o : mine) visit(o, top);
    };
    visit(path.back(), false);
    return Desktop([&] { desktop::RaiseTopLevels(order); });
}

void NoteFocusLeaving(HWND from, HWND to) {
    if (!from) return;
    HWND left = TopLevelAncestor(from);
    if (!to || TopLevelAncestor(to) != left) SavedFocus().Lock()->insert_or_assign(left, from);
}

bool ActivateTopLevel(HWND hwnd) {
    // The window that loses the activation keeps where its keyboard focus was.
    if (HWND focus = GetFocus(); focus && TopLevelAncestor(focus) != hwnd)
        NoteFocusLeaving(focus, hwnd);
    return BringGroupToTop(hwnd) && Desktop([&] { desktop::SetForeground(hwnd); });
}

void PassActivationFrom(HWND hwnd) {
    bool active = false;
    HWND next = nullptr;
    Desktop([&] {
        active = desktop::Foreground() == hwnd;
        if (!active) return;
        if (HWND owner = OwnerOf(hwnd)) {
            auto w = desktop::FindTopLevel(owner);
            if (w && CanBeActive(*w)) next = owner;
        }
        for (const auto& w : desktop::TopLevelWindows()) {
            if (next) break;
            if (w.hwnd != hwnd && CanBeActive(w)) next = w.hwnd;
        }
    });
    if (!active) return;
    if (next) BringGroupToTop(next);
    Desktop([&] { desktop::SetForeground(next); });
    // The keyboard goes with the activation, when the window that goes had it: back where it
    // was in the window now active when it lost the activation, or to that window.
    HWND focus = GetFocus();
    bool hadFocus = focus && (focus == hwnd || IsDescendantWindow(focus, hwnd));
    auto nextRecord = next ? FindWindowRecord(next) : nullptr;
    HWND saved = SavedFocus().With([&](auto& all) {
        all.erase(hwnd);
        auto it = all.find(next);
        HWND found = it == all.end() ? nullptr : it->second;
        if (it != all.end()) all.erase(it);
        return found;
    });
    if (!hadFocus || !nextRecord || nextRecord->threadId != GetCurrentThreadId()) return;
    SetFocus(saved && IsDescendantWindow(saved, next) ? saved : next);
}

bool IsActiveTopLevel(HWND hwnd) {
    bool active = false;
    Desktop([&] {
        auto all = desktop::TopLevelWindows();
        HWND foreground = desktop::Foreground();
        bool shownForeground = std::any_of(all.begin(), all.end(), [&](const auto& w) {
            return w.hwnd == foreground && w.visible;
        });
        if (foreground && shownForeground) {
            active = foreground == hwnd;
            return;
        }
        for (const auto& w : all)
            if (w.visible && w.className != MENU_WINDOW_CLASS) {
                active = w.hwnd == hwnd;
                return;
            }
    });
    return active;
}

}  // namespace nrv
