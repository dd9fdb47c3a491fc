// Menus: menu bars and pop-up menus kept by handle, loaded from the program's resources or built
// item by item, and a pop-up menu tracked at a point of the screen, whose chosen command goes to
// its owner window. The machine's mouse cursor has one position that every process reads.
#pragma once

#include "platform/include/user_windows.h"
#include "platform/include/wintypes.h"

// Item flags (AppendMenu, GetMenuString).
#define MF_STRING 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_BYCOMMAND 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L

// TrackPopupMenu.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// A press on a window's frame; over its menu bar (HTMENU) it opens the item's pop-up there.
#define WM_NCLBUTTONDOWN 0x00A1
#define HTMENU 5

// Sent to the owner before a pop-up menu opens: wParam the menu, lParam its position (0).
#define WM_INITMENUPOPUP 0x0117
// Sent to a window to end what it is tracking (an open menu closes).
#define WM_CANCELMODE 0x001F

#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_POPUP_ALREADY_ACTIVE 1446L

// The class of the window an open pop-up menu is.
#define MENU_WINDOW_CLASS "#32768"

HMENU CreateMenu();
HMENU CreatePopupMenu();
// MF_STRING (uIDNewItem the command), MF_POPUP (uIDNewItem the pop-up's HMENU, which the menu
// then owns) or MF_SEPARATOR, with MF_GRAYED, MF_DISABLED, MF_CHECKED.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// The menu resource of the program (the menus of its resource text).
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName);
// The menu bar of a top-level window (its menu, given to CreateWindowEx); null when it has none.
// A window's menu is destroyed with the window.
HMENU GetMenu(HWND hWnd);
// Destroys the menu with the pop-ups it holds.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// The pop-up of the item at nPos, or null when that item opens none.
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuItemCount(HMENU hMenu);
// The command of the item at nPos; -1 for a pop-up or a position past the end, 0 for a separator.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// The item's text (with its & marks), cut to cchMax - 1 characters; its length.
int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT uFlag);

// Opens a pop-up menu at screen point (x, y), aligned by uFlags and kept on the screen, and tracks
// it until an item is chosen or it is dismissed (Escape, a click outside it, WM_CANCELMODE). The
// chosen command is posted to hWnd as WM_COMMAND, or with TPM_RETURNCMD returned instead (0 when
// dismissed). hWnd must be a window of the calling thread; one menu is open per thread at a time.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                    const RECT* prcRect);

// The machine's mouse cursor, in screen coordinates; it starts in the middle of the screen.
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
