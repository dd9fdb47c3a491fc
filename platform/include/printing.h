// Printing through GDI: a printer context from CreateDC, documents and pages on it, and the
// printer escapes the era's programs use for the page geometry. Each document ends up in the
// machine's spool as a PDF (`nrvmachine printer jobs`).
#pragma once

#include "platform/include/wingdi.h"

typedef struct _DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFO, *LPDOCINFO;

#define DT_RASPRINTER 2

// Escapes: the sheet's size and the printable area's offset, in device pixels (a POINT).
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define QUERYESCSUPPORT 8

#define SP_ERROR (-1)

// A context for the machine's printer: `lpszDevice` names it (as the print dialog's device
// names do; `lpszDriver` "WINSPOOL" or null). Null with ERROR_INVALID_PRINTER_NAME for any
// other device, or when the machine has no printer. `lpInitData` is the printer's settings, a
// DEVMODE (paper, orientation, copies, collation), or null for its defaults. The context draws
// on the printable area of the sheet at the printer's resolution, its origin the area's
// top-left corner (PHYSICALOFFSETX/Y from the sheet's); its default font is the printer's
// 10-point text face.
HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszPort, const void* lpInitData);

// A positive job number; SP_ERROR when `hdc` is no printer context or a document is open.
int StartDoc(HDC hdc, const DOCINFO* lpdi);
// Pages: a page drawn outside StartPage/EndPage lands on the page StartPage would begin.
int StartPage(HDC hdc);
int EndPage(HDC hdc);
// Ends the document: it goes to the spool. SP_ERROR when none is open or it cannot be kept.
int EndDoc(HDC hdc);
// Drops the open document: nothing is spooled.
int AbortDoc(HDC hdc);

// Printer escapes GETPHYSPAGESIZE and GETPRINTINGOFFSET (output: a POINT), QUERYESCSUPPORT
// (input: the escape asked about, an int). Returns a positive value when done, 0 when the
// escape is not supported, SP_ERROR for a bad argument.
int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);
