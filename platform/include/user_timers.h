// Timers: WM_TIMER messages, or calls of a timer procedure, from the owning thread's message
// loop at the timer's period of machine time.
#pragma once

#include "platform/include/wintypes.h"

typedef void(CALLBACK* TIMERPROC)(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

#define USER_TIMER_MINIMUM 0x0000000Au
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu

// With a window, the timer belongs to the window's thread and keeps the identifier asked for
// (which is returned); setting it again replaces it. Without a window it is a thread timer of the
// calling thread: it gets an identifier of the system's own, unless nIDEvent names one of the
// thread's timers, which is then replaced.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
