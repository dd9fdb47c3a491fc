// The common print dialog over the machine's printers: with PD_RETURNDEFAULT it answers with the
// default printer of the machine's settings without showing anything; otherwise it shows the
// dialog "Imprimir" as the era's was (the printer by name with its status, type and where, its
// properties, the print range, the copies and collation, OK and Cancelar) and waits for the person
// at the machine, or a program that answers its window. The choices come back in the PRINTDLG,
// the printer's settings (DEVMODE) and names (DEVNAMES) in global memory.
#pragma once

#include "platform/include/global_memory.h"
#include "platform/include/wintypes.h"

#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_COLLATE 0x00000010u
#define PD_PRINTTOFILE 0x00000020u
#define PD_PRINTSETUP 0x00000040u
#define PD_RETURNDC 0x00000100u
#define PD_RETURNDEFAULT 0x00000400u
#define PD_DISABLEPRINTTOFILE 0x00080000u
#define PD_HIDEPRINTTOFILE 0x00100000u
#define PD_USEDEVMODECOPIES 0x00040000u
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000u

// CommDlgExtendedError codes.
#define CDERR_INITIALIZATION 0x0002u
#define CDERR_MEMALLOCFAILURE 0x0009u
#define PDERR_NODEFAULTPRN 0x1008u

// A printer's settings: which of them the fields carry, paper, orientation, copies, collation.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_ORIENTATION 0x00000001u
#define DM_PAPERSIZE 0x00000002u
#define DM_COPIES 0x00000100u
#define DM_COLLATE 0x00008000u
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
#define DM_SPECVERSION 0x0400

typedef struct _devicemodeA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
} DEVMODE, *LPDEVMODE;

// The printer's driver, device and port names, each at its offset in characters from the start.
typedef struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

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

// The dialog's controls, numbered as the era's dialog numbers them.
inline constexpr int kPrintDialogPrinterName = 1139;  // the combo box of printer names
inline constexpr int kPrintDialogProperties = 1025;   // "Propriedades"
inline constexpr int kPrintDialogStatus = 1095;
inline constexpr int kPrintDialogType = 1094;
inline constexpr int kPrintDialogWhere = 1097;
inline constexpr int kPrintDialogComment = 1093;
inline constexpr int kPrintDialogToFile = 1040;     // "Imprimir em arquivo"
inline constexpr int kPrintDialogAll = 1056;        // print range: "Tudo"
inline constexpr int kPrintDialogSelection = 1057;  // "Seleção"
inline constexpr int kPrintDialogPages = 1058;      // "Páginas"
inline constexpr int kPrintDialogFrom = 1152;
inline constexpr int kPrintDialogTo = 1153;
inline constexpr int kPrintDialogCopies = 1154;
inline constexpr int kPrintDialogCollate = 1041;  // "Agrupar"
// The printer's properties dialog "Propriedades de Impressora".
inline constexpr int kPrinterPropertiesA4 = 1200;
inline constexpr int kPrinterPropertiesLetter = 1201;
inline constexpr int kPrinterPropertiesPortrait = 1202;
inline constexpr int kPrinterPropertiesLandscape = 1203;

// TRUE when the machine has a printer and (unless PD_RETURNDEFAULT) the dialog was confirmed with
// OK. The dialog starts from what the caller gives: nCopies, nFromPage/nToPage within
// nMinPage/nMaxPage, PD_PAGENUMS or PD_SELECTION (unless PD_NOPAGENUMS, PD_NOSELECTION),
// PD_COLLATE, a DEVMODE in hDevMode; it answers the same fields, with hDevMode and hDevNames
// made (GHND) when they were null. With PD_USEDEVMODECOPIES the copies and collation go in the
// DEVMODE (the printer makes them, and nCopies is 1), otherwise in nCopies and PD_COLLATE. With
// PD_RETURNDC hDC is a context for the chosen printer with those settings, the caller's to delete.
// FALSE with PDERR_NODEFAULTPRN when the machine has no printer (nothing is shown), with 0 when
// the dialog was cancelled.
BOOL PrintDlg(LPPRINTDLG lppd);
DWORD CommDlgExtendedError();
