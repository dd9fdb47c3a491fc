// The taskbar's notification area: Shell_NotifyIcon adds, changes and deletes a program's icon;
// the mouse over it reaches the owner window as its callback message (wParam the icon's id,
// lParam the mouse message). Windows 95/98 and NT 4 and later have it; NT 3.51 has no taskbar.
#pragma once

#include "platform/include/wintypes.h"

#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u

#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u

struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[64];
};
typedef NOTIFYICONDATA* PNOTIFYICONDATA;

// The record's size as programs of the era give it in cbSize (its 32-bit layout); the size of
// the structure here is accepted too.
#define NOTIFYICONDATA_V1_SIZE 88u

// FALSE with ERROR_INVALID_PARAMETER for a record of another size, an unknown message or, to
// add, no window (a window already gone may still delete its icon); FALSE (last error 0) when the
// icon to add exists or the icon to change or delete does not, as the taskbar answers;
// ERROR_CALL_NOT_IMPLEMENTED on NT 3.51.
BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData);
