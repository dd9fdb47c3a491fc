// A window's scroll bars as the window system draws and drives them: arrows, the checkered
// track and a thumb as long as the page is of the range; a press on an arrow or the track sends
// the window a line or page request, a press on the thumb drags it until the button comes up.
#pragma once

#include "platform/gdi32/device_context.h"
#include "platform/user32/windows/scroll_state.h"

namespace nrv {

// The bars of a window of style STYLE whose client area is CLIENT (relative to the window's top
// left corner, as the window's own non-client drawing has it), drawn at device point AT.
void DrawScrollBars(gdi::DeviceContext& dc, POINT at, DWORD style, RECT client,
                    const WindowScrollBars& bars);

// HTVSCROLL or HTHSCROLL when the screen point lies on one of the window's bars, else 0.
int ScrollBarHitTest(HWND hwnd, POINT screen);

// The default handling of WM_NCLBUTTONDOWN on a bar (HTVSCROLL, HTHSCROLL): the request that
// part of the bar makes, then, until the button comes up, the thumb follows the mouse
// (SB_THUMBTRACK), ending with SB_THUMBPOSITION and SB_ENDSCROLL.
void TrackScrollBar(HWND hwnd, int hitTest, POINT screen);

// The position a scroll request (LOWORD of WM_VSCROLL's wParam) asks of the window's bar, kept
// inside its range; a line request moves LINE positions.
int RequestedScrollPos(HWND hwnd, int bar, WPARAM request, int line = 1);

}  // namespace nrv
