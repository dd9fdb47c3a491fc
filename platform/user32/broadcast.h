// Messages to every top-level window of every process of the machine (HWND_BROADCAST), with a
// count of whom they reached, for the tools that play other programs and the machine itself.
#pragma once

#include <functional>

#include "platform/include/wintypes.h"

namespace nrv {

struct BroadcastOutcome {
    int reached = 0;   // windows that got the message (for a send: that answered)
    int timedOut = 0;  // windows of hung processes, skipped after their process's first time-out
};

BroadcastOutcome BroadcastPost(UINT message, WPARAM wParam, LPARAM lParam);
// Sends to each window in turn: a window of the calling thread handles it inside the call, one
// of another process is waited for at most the send time-out. `answer` sees each window's answer.
BroadcastOutcome BroadcastSend(UINT message, WPARAM wParam, LPARAM lParam,
                               const std::function<void(HWND, LRESULT)>& answer = {});

}  // namespace nrv
