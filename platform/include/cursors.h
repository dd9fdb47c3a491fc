// The mouse cursor's shape: the system's cursors and the one a thread shows (SetCursor), as a
// program sets the wait cursor around a long step.
#pragma once

#include "platform/include/resources.h"

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)

// A null instance names the system's cursors (IDC_*); programs here carry no cursor resources.
// The same handle every time; it may be drawn as an icon.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
// The calling thread's cursor; returns the one it replaces. A thread starts with the arrow.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
