// Global memory: the movable blocks that programs hand to the system and get from it, such as
// a printer's settings from the print dialog and the clipboard's data. A block is reached by its
// handle; GlobalLock gives its address until GlobalUnlock.
#pragma once

#include "platform/include/wintypes.h"

struct HGLOBAL__;
typedef HGLOBAL__* HGLOBAL;

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_DDESHARE 0x2000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A block of uBytes (0 is a valid block); null with ERROR_NOT_ENOUGH_MEMORY when there is no
// room, with ERROR_INVALID_PARAMETER for a flag not listed above.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's address, null with ERROR_INVALID_HANDLE for a handle GlobalAlloc did not give out
// or that was freed. Each lock is undone by one GlobalUnlock; TRUE while locks remain.
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
// The block's size in bytes; 0 for a bad handle.
SIZE_T GlobalSize(HGLOBAL hMem);
// Null when the block was freed (or hMem is null); hMem itself, with ERROR_INVALID_HANDLE, for a
// handle that is not a live block.
HGLOBAL GlobalFree(HGLOBAL hMem);
