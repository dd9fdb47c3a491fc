// The common print dialog, as far as the machine has one: with PD_RETURNDEFAULT it answers with
// the default printer of the machine's settings without showing anything.
#pragma once

#include "platform/include/wintypes.h"

#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_PRINTSETUP 0x00000040u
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

// Only the PD_RETURNDEFAULT form is served: TRUE when the machine has a default printer (the
// device handles stay null: nothing here prints through them), FALSE with PDERR_NODEFAULTPRN
// when it has none. Without PD_RETURNDEFAULT there is no one to show the dialog to: FALSE with
// CDERR_INITIALIZATION.
BOOL PrintDlg(LPPRINTDLG lppd);
DWORD CommDlgExtendedError();
