// A program's resources: dialog templates, icons and bitmaps, carried in the program file
// (platform/include/nrv/program_resources.h).
#pragma once

#include "platform/include/wingdi.h"

struct HICON__;
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

// A null instance names the system's own icons (IDI_*); any other the program's resources.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
BOOL DestroyIcon(HICON hIcon);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// A new bitmap of the program's bitmap resource; transparent pixels come out button face grey.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);
