#include "platform/include/user_timers.h"

#include "platform/base/error_mapping.h"
#include "platform/include/handles.h"
#include "platform/user32/windows/thread_queue.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// The queue that holds a window's timers: its thread's. Sets the last error when there is none.
std::shared_ptr<ThreadQueue> TimerQueue(HWND hwnd) {
    if (!hwnd) return CurrentThreadQueue();
    auto record = OwnWindow(hwnd);
    return record ? record->queue : nullptr;
}

}  // namespace
}  // namespace nrv

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    auto queue = nrv::TimerQueue(hWnd);
    if (!queue) return 0;
    return nrv::ApiCall(nrv::ApiFamily::Other, UINT_PTR{0},
                        [&] { return queue->SetTimer(hWnd, nIDEvent, uElapse, lpTimerFunc); });
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    auto queue = nrv::TimerQueue(hWnd);
    if (!queue) return FALSE;
    if (!queue->KillTimer(hWnd, uIDEvent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
