// The clipboard of the machine, shared by every program on it: opened by one window at a time,
// emptied by the program that fills it, its data in global memory blocks by format. The text
// formats stand in for one another as Windows' do: CF_TEXT (the system code page), CF_OEMTEXT
// (the OEM code page) and CF_UNICODETEXT (UTF-16), each ending with its zero.
#pragma once

#include "platform/include/global_memory.h"
#include "platform/include/wintypes.h"

#define CF_TEXT 1
#define CF_OEMTEXT 7
#define CF_UNICODETEXT 13

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

// FALSE with ERROR_ACCESS_DENIED while another thread of the process has it open.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Only while open; frees what this process put there.
BOOL EmptyClipboard();
// Only while open: the block becomes the clipboard's (the caller no longer frees it); returns it.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// Only while open: a block the clipboard owns, good until the clipboard is emptied or closed;
// null when neither the format nor a text format that converts to it is there.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
