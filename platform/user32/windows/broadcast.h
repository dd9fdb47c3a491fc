// Messages to every top-level window of every process of the machine (HWND_BROADCAST), with a
// count of whom they reached, for the tools that play other programs and the machine itself.
#pragma once

#include <functional>

#include <vector>

#include "platform/include/wintypes.h"
#include "platform/machine/desktop_db.h"

namespace nrv {

struct BroadcastOutcome {
    int reached = 0;   // windows that got the message (for a send: that answered)
    int timedOut = 0;  // windows that did not answer in time, or hung ones (see message_delivery.h)
    BOOL listed = TRUE;  // FALSE when the machine's table of windows could not be read (the last
                         // error says why): the message went nowhere
};

BroadcastOutcome BroadcastPost(UINT message, WPARAM wParam, LPARAM lParam);
// Sends to every window: the windows of other processes from other threads (SendToEach), and
// this process's own windows in the calling thread, in order. `answer` sees each window's
// answer, in the calling thread.
BroadcastOutcome BroadcastSend(UINT message, WPARAM wParam, LPARAM lParam,
                               const std::function<void(HWND, LRESULT)>& answer = {});
// The same to the windows given, counted into `outcome`: the windows of other processes by
// receiving thread, each thread's windows in turn, at most 32 threads at once (a hung thread's
// other windows are not waited for), so the whole waits one send time-out for up to that many
// hung threads.
void SendToEach(const std::vector<desktop::TopLevelWindow>& windows, UINT message, WPARAM wParam,
                LPARAM lParam, const std::function<void(HWND, LRESULT)>& answer,
                BroadcastOutcome& outcome);

}  // namespace nrv
