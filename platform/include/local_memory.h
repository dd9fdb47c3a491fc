// Local memory of a process: the blocks that functions such as FormatMessage allocate for their
// caller, who gives them back with LocalFree.
#pragma once

#include "platform/include/wintypes.h"

typedef HANDLE HLOCAL;

#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Fixed blocks only: the flags may be LMEM_FIXED and LMEM_ZEROINIT; any other flag fails with
// ERROR_INVALID_PARAMETER. A block of 0 bytes is a valid block. Returns null with
// ERROR_NOT_ENOUGH_MEMORY when there is no room.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Returns null when the block was freed (or hMem is null); hMem itself, with
// ERROR_INVALID_HANDLE, for anything LocalAlloc did not give out or that was freed already.
HLOCAL LocalFree(HLOCAL hMem);
