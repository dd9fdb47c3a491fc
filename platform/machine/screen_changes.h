// The machine's screen change notification: one word in a small record of the state directory
// that moves whenever anything a person would see may have changed (a window painted, shown,
// moved, raised, made or destroyed; the foreground; a tray icon). A display of the machine sleeps
// on it beside its own connection, so it wakes only when there is something to draw again.
#pragma once

#include "platform/base/futex_word.h"

namespace nrv {

// Moves the word on and wakes the displays. Cheap enough to call on every paint.
void NoteScreenChange();
// The word a display sleeps on (Watch it before reading the screen).
FutexWord ScreenChanges();

}  // namespace nrv
