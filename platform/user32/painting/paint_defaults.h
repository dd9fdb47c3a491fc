// The window system's own handling of painting messages, which DefWindowProc gives.
#pragma once

#include "platform/include/winuser_draw.h"

namespace nrv {

// WM_ERASEBKGND: fills the client area with the class's background brush; 0 when it has none.
LRESULT EraseWithClassBrush(HWND hwnd, HDC hdc);
// WM_PAINT: begins and ends painting, so the background is erased and the window validated.
LRESULT DefaultPaint(HWND hwnd);
// WM_CTLCOLOR*: the colours and brush a control gets unless its parent chooses others.
LRESULT DefaultControlColor(UINT message, HDC hdc);
bool IsControlColorMessage(UINT message);

}  // namespace nrv
