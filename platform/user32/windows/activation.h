// Z order and activation of top-level windows, by the rules Windows keeps: a window is always
// above the windows that own it, and top-most when its owner is; raising or activating any
// window of an owner's group brings the whole group up, the window itself on top of it; the
// active window is the machine's foreground window, and when it goes, activation passes to its
// owner, or else to the highest window that can take it.
#pragma once

#include <optional>

#include "platform/include/wintypes.h"

namespace nrv {

// Whether a new window owned by OWNER (a top-level window of this process, or null) is to be
// top-most because its owner is.
bool OwnerIsTopmost(HWND owner);
// Brings the group of a top-level window of the machine to the top of the Z order, as the
// desktop records the owners: its first owner, then what each window owns above it, the branch
// that holds HWND last, so that HWND ends on top. TOPMOST, when given, first puts HWND and every
// window it owns into the top-most band or out of it. False, with the last error set, when the
// desktop cannot be read.
bool BringGroupToTop(HWND hwnd, std::optional<bool> topmost = std::nullopt);
// Activates a top-level window: its group to the top, and it the machine's foreground window.
bool ActivateTopLevel(HWND hwnd);
// HWND is being hidden or destroyed: when it is the active window, activation passes to its
// owner when that is shown and enabled, else to the highest shown and enabled window.
void PassActivationFrom(HWND hwnd);
// The focus moves from FROM to TO: when they lie in different top-level windows, the one left
// keeps where its focus was, for when the activation comes back to it.
void NoteFocusLeaving(HWND from, HWND to);
// Whether a top-level window is drawn active: it is the foreground window, or, while no shown
// window is the foreground, the highest shown one (an open menu never takes that from its owner).
bool IsActiveTopLevel(HWND hwnd);

}  // namespace nrv
