// The common print dialog over the machine's printers: with PD_RETURNDEFAULT it answers with the
// default printer of the machine's settings without showing anything; otherwise it shows the
// dialog "Imprimir" (the printers in list 1139, OK and Cancelar) and waits for the person at the
// machine, or a program that answers its window.
#pragma once

#include "platform/include/wintypes.h"

#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_PRINTSETUP 0x00000040u
#define PD_RETURNDC 0x00000100u
#define PD_RETURNDEFAULT 0x00000400u
#define PD_HIDEPRINTTOFILE 0x00100000u
#define PD_USEDEVMODECOPIES 0x00040000u
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000u

// CommDlgExtendedError codes.
#define CDERR_INITIALIZATION 0x0002u
#define PDERR_NODEFAULTPRN 0x1008u

struct HGLOBAL__;
typedef HGLOBAL__* HGLOBAL;

typedef struct tagPD {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HANDLE hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
} PRINTDLG, *LPPRINTDLG;

// The printer list of the dialog.
inline constexpr int kPrintDialogPrinterList = 1139;

// TRUE when the machine has a printer and (unless PD_RETURNDEFAULT) the dialog was confirmed with
// OK; with PD_RETURNDC hDC is then a context for the chosen printer, the caller's to delete. The
// device handles hDevMode and hDevNames stay null. FALSE with PDERR_NODEFAULTPRN when the machine
// has no printer (nothing is shown), with 0 when the dialog was cancelled.
BOOL PrintDlg(LPPRINTDLG lppd);
DWORD CommDlgExtendedError();
