// A thread that holds a mutex of the machine may end without a word: killed with its process, or
// ending without releasing it. Waiters must still see its mutex abandoned, so this process keeps
// a thread that sleeps on the ends of the holders its waiters wait for and moves their word when
// one ends.
#pragma once

#include "platform/base/futex_word.h"
#include "platform/machine/process_identity.h"

namespace nrv {

// Moves `changes` once thread `thread` of `process` has ended (at once if it has already).
void WatchHolderEnd(const ProcessKey& process, int thread, FutexWord changes);

}  // namespace nrv
