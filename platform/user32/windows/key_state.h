// The keyboard's state as a thread has seen it: a key is down from the WM_KEYDOWN the thread
// took from its queue until the WM_KEYUP, as GetKeyState reports it.
#pragma once

#include "platform/include/user_messages.h"

namespace nrv {

// Called for every message a thread takes from its queue.
void NoteKeyMessage(const MSG& msg);

}  // namespace nrv
