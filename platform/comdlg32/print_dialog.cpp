#include "platform/include/print_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/codepage.h"
#include "platform/base/error_mapping.h"
#include "platform/include/message_box.h"
#include "platform/include/printing.h"
#include "platform/machine/machine.h"
#include "platform/machine/print_spool.h"
#include "platform/user32/controls/dialog_manager.h"

namespace {

thread_local DWORD t_dialogError = 0;

constexpr int kMaxCopies = 9999;

BOOL Fail(DWORD error) {
    t_dialogError = error;
    return FALSE;
}

// The printers the machine has: its one printer, when its settings give it one. A machine that
// cannot be read has none; the last error says why.
bool MachineHasPrinter() {
    return nrv::ApiCall(nrv::ApiFamily::Other, false,
                        [] { return nrv::Machine::Current().Settings().printer; });
}

std::string Text(const char* utf8) {
    return nrv::Utf8ToCp1252(utf8);
}

// A modal dialog of the common dialogs' look, CX x CY dialog units, in the dialog font.
nrv::DialogTemplate CommonDialog(const std::string& caption, int cx, int cy) {
    nrv::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    return t;
}

// The dialog a person answers, laid out as the era's: the printer, the print range, the copies.
nrv::DialogTemplate PrintDialogTemplate() {
    nrv::DialogTemplate t = CommonDialog("Imprimir", 280, 190);
    const DWORD child = WS_CHILD | WS_VISIBLE, label = child | SS_LEFT;
    const DWORD radio = child | BS_AUTORADIOBUTTON;
    t.controls = {
        {-1, "BUTTON", "Impressora", 7, 7, 266, 82, child | BS_GROUPBOX, 0},
        {-1, "STATIC", "&Nome:", 14, 22, 34, 8, label, 0},
        {kPrintDialogPrinterName, "COMBOBOX", "", 50, 20, 150, 14,
         child | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 0},
        {kPrintDialogProperties, "BUTTON", "&Propriedades", 206, 19, 60, 14,
         child | WS_TABSTOP | BS_PUSHBUTTON, 0},
        {-1, "STATIC", "Status:", 14, 38, 34, 8, label, 0},
        {kPrintDialogStatus, "STATIC", "", 50, 38, 150, 8, label | SS_NOPREFIX, 0},
        {-1, "STATIC", "Tipo:", 14, 49, 34, 8, label, 0},
        {kPrintDialogType, "STATIC", "", 50, 49, 150, 8, label | SS_NOPREFIX, 0},
        {-1, "STATIC", "Onde:", 14, 60, 34, 8, label, 0},
        {kPrintDialogWhere, "STATIC", "", 50, 60, 150, 8, label | SS_NOPREFIX, 0},
        {-1, "STATIC", Text("Comentário:"), 14, 71, 40, 8, label, 0},
        {kPrintDialogComment, "STATIC", "", 56, 71, 120, 8, label | SS_NOPREFIX, 0},
        {kPrintDialogToFile, "BUTTON", "Imprimir em ar&quivo", 186, 70, 80, 10,
         child | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {-1, "BUTTON", Text("Intervalo de impressão"), 7, 94, 130, 66, child | BS_GROUPBOX, 0},
        {kPrintDialogAll, "BUTTON", "&Tudo", 14, 107, 100, 10, radio | WS_GROUP | WS_TABSTOP, 0},
        {kPrintDialogPages, "BUTTON", Text("Pá&ginas"), 14, 122, 38, 10, radio, 0},
        {-1, "STATIC", "&de:", 54, 123, 12, 8, label, 0},
        {kPrintDialogFrom, "EDIT", "", 67, 121, 24, 12,
         child | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER, 0},
        {-1, "STATIC", Text("&até:"), 94, 123, 16, 8, label, 0},
        {kPrintDialogTo, "EDIT", "", 110, 121, 24, 12, child | WS_BORDER | WS_TABSTOP | ES_NUMBER,
         0},
        {kPrintDialogSelection, "BUTTON", Text("&Seleção"), 14, 137, 100, 10,
         radio | WS_GROUP | WS_TABSTOP, 0},
        {-1, "BUTTON", Text("Cópias"), 143, 94, 130, 66, child | BS_GROUPBOX, 0},
        {-1, "STATIC", Text("Nú&mero de cópias:"), 150, 108, 64, 8, label, 0},
        {kPrintDialogCopies, "EDIT", "", 218, 106, 30, 12,
         child | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER, 0},
        {kPrintDialogCollate, "BUTTON", "Ag&rupar", 150, 130, 60, 10,
         child | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {IDOK, "BUTTON", "OK", 169, 168, 50, 14, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
         0},
        {IDCANCEL, "BUTTON", "Cancelar", 223, 168, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON, 0},
    };
    return t;
}

// The printer's own properties: the paper and its orientation.
nrv::DialogTemplate PropertiesTemplate() {
    nrv::DialogTemplate t = CommonDialog("Propriedades de Impressora", 180, 112);
    const DWORD child = WS_CHILD | WS_VISIBLE, radio = child | BS_AUTORADIOBUTTON;
    t.controls = {
        {-1, "BUTTON", "Tamanho do papel", 7, 7, 166, 38, child | BS_GROUPBOX, 0},
        {kPrinterPropertiesA4, "BUTTON", "A4 210 x 297 mm", 14, 19, 150, 10,
         radio | WS_GROUP | WS_TABSTOP, 0},
        {kPrinterPropertiesLetter, "BUTTON", "Carta 8 1/2 x 11 pol", 14, 31, 150, 10, radio, 0},
        {-1, "BUTTON", Text("Orientação"), 7, 50, 166, 38, child | BS_GROUPBOX, 0},
        {kPrinterPropertiesPortrait, "BUTTON", "&Retrato", 14, 62, 150, 10,
         radio | WS_GROUP | WS_TABSTOP, 0},
        {kPrinterPropertiesLandscape, "BUTTON", "&Paisagem", 14, 74, 150, 10, radio, 0},
        {IDOK, "BUTTON", "OK", 69, 93, 50, 14, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0},
        {IDCANCEL, "BUTTON", "Cancelar", 123, 93, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON, 0},
    };
    return t;
}

// What the dialog works on until OK: the caller's request and the printer's settings.
struct PrintChoice {
    PRINTDLG* request;
    DEVMODE settings;
};

DEVMODE DefaultSettings() {
    DEVMODE dm{};
    std::snprintf(reinterpret_cast<char*>(dm.dmDeviceName), sizeof dm.dmDeviceName, "%s",
                  nrv::kMachinePrinter.name);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmCopies = 1;
    dm.dmCollate = DMCOLLATE_TRUE;
    dm.dmPrintQuality = static_cast<short>(nrv::kMachinePrinter.dpi);
    dm.dmYResolution = static_cast<short>(nrv::kMachinePrinter.dpi);
    return dm;
}

// The caller's DEVMODE over the defaults, field by field as its dmFields says.
DEVMODE SettingsOf(const PRINTDLG& pd) {
    DEVMODE dm = DefaultSettings();
    if (!pd.hDevMode || GlobalSize(pd.hDevMode) < sizeof(DEVMODE)) return dm;
    const auto* given = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    if (!given) return dm;
    if (given->dmFields & DM_ORIENTATION) dm.dmOrientation = given->dmOrientation;
    if (given->dmFields & DM_PAPERSIZE) dm.dmPaperSize = given->dmPaperSize;
    if (given->dmFields & DM_COPIES) dm.dmCopies = given->dmCopies;
    if (given->dmFields & DM_COLLATE) dm.dmCollate = given->dmCollate;
    GlobalUnlock(pd.hDevMode);
    return dm;
}

bool UsesDeviceCopies(const PRINTDLG& pd) {
    return (pd.Flags & PD_USEDEVMODECOPIES) != 0;
}

INT_PTR CALLBACK PropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* settings = reinterpret_cast<DEVMODE*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            settings = reinterpret_cast<DEVMODE*>(lParam);
            SetWindowLongPtr(dialog, DWLP_USER, lParam);
            CheckDlgButton(dialog,
                           settings->dmPaperSize == DMPAPER_LETTER ? kPrinterPropertiesLetter
                                                                   : kPrinterPropertiesA4,
                           BST_CHECKED);
            CheckDlgButton(dialog,
                           settings->dmOrientation == DMORIENT_LANDSCAPE
                               ? kPrinterPropertiesLandscape
                               : kPrinterPropertiesPortrait,
                           BST_CHECKED);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                settings->dmPaperSize = IsDlgButtonChecked(dialog, kPrinterPropertiesLetter)
                                            ? DMPAPER_LETTER
                                            : DMPAPER_A4;
                settings->dmOrientation = IsDlgButtonChecked(dialog, kPrinterPropertiesLandscape)
                                              ? DMORIENT_LANDSCAPE
                                              : DMORIENT_PORTRAIT;
            }
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void ShowPrinter(HWND dialog) {
    const nrv::PrinterFacts& p = nrv::kMachinePrinter;
    SendDlgItemMessage(dialog, kPrintDialogPrinterName, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(p.name));
    SendDlgItemMessage(dialog, kPrintDialogPrinterName, CB_SETCURSEL, 0, 0);
    SetDlgItemText(dialog, kPrintDialogStatus, Text("Impressora padrão; Pronta").c_str());
    SetDlgItemText(
        dialog, kPrintDialogType,
        Text(("Impressora de páginas, " + std::to_string(p.dpi) + " ppp").c_str()).c_str());
    SetDlgItemText(dialog, kPrintDialogWhere, p.port);
}

// Enables the page numbers while "Páginas" is chosen.
void EnablePageNumbers(HWND dialog) {
    BOOL pages = IsDlgButtonChecked(dialog, kPrintDialogPages) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, kPrintDialogFrom), pages);
    EnableWindow(GetDlgItem(dialog, kPrintDialogTo), pages);
}

void InitDialog(HWND dialog, PrintChoice& choice) {
    const PRINTDLG& pd = *choice.request;
    ShowPrinter(dialog);
    HWND toFile = GetDlgItem(dialog, kPrintDialogToFile);
    if (pd.Flags & PD_HIDEPRINTTOFILE) ShowWindow(toFile, SW_HIDE);
    if (pd.Flags & PD_DISABLEPRINTTOFILE) EnableWindow(toFile, FALSE);
    CheckDlgButton(dialog, kPrintDialogToFile, (pd.Flags & PD_PRINTTOFILE) ? BST_CHECKED : 0);
    if (pd.Flags & PD_NOPAGENUMS) EnableWindow(GetDlgItem(dialog, kPrintDialogPages), FALSE);
    if (pd.Flags & PD_NOSELECTION) EnableWindow(GetDlgItem(dialog, kPrintDialogSelection), FALSE);
    int range = kPrintDialogAll;
    if ((pd.Flags & PD_PAGENUMS) && !(pd.Flags & PD_NOPAGENUMS)) range = kPrintDialogPages;
    if ((pd.Flags & PD_SELECTION) && !(pd.Flags & PD_NOSELECTION)) range = kPrintDialogSelection;
    CheckDlgButton(dialog, range, BST_CHECKED);
    if (!(pd.Flags & PD_NOPAGENUMS)) {
        SetDlgItemInt(dialog, kPrintDialogFrom, pd.nFromPage, FALSE);
        SetDlgItemInt(dialog, kPrintDialogTo, pd.nToPage, FALSE);
    }
    EnablePageNumbers(dialog);
    bool device = UsesDeviceCopies(pd);
    int copies = device ? choice.settings.dmCopies : pd.nCopies;
    bool collate =
        device ? choice.settings.dmCollate != DMCOLLATE_FALSE : (pd.Flags & PD_COLLATE) != 0;
    SetDlgItemInt(dialog, kPrintDialogCopies, static_cast<UINT>(std::max(copies, 1)), FALSE);
    CheckDlgButton(dialog, kPrintDialogCollate, collate ? BST_CHECKED : 0);
}

// Reads the choices back; false (the dialog staying open, the person told why) when a number
// is out of its range.
bool TakeChoices(HWND dialog, PrintChoice& choice) {
    PRINTDLG& pd = *choice.request;
    BOOL read = FALSE;
    UINT copies = GetDlgItemInt(dialog, kPrintDialogCopies, &read, FALSE);
    if (!read || copies < 1 || copies > kMaxCopies) {
        MessageBox(dialog, Text("O número de cópias deve estar entre 1 e 9999.").c_str(),
                   "Imprimir", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    bool pages = IsDlgButtonChecked(dialog, kPrintDialogPages) == BST_CHECKED;
    UINT from = pd.nFromPage, to = pd.nToPage;
    if (pages) {
        BOOL fromRead = FALSE, toRead = FALSE;
        from = GetDlgItemInt(dialog, kPrintDialogFrom, &fromRead, FALSE);
        to = GetDlgItemInt(dialog, kPrintDialogTo, &toRead, FALSE);
        UINT low = pd.nMinPage, high = pd.nMaxPage ? pd.nMaxPage : 0xFFFF;
        if (!fromRead || !toRead || from < low || to > high || from > to) {
            std::string text = "Os números de página devem estar entre " + std::to_string(low) +
                               " e " + std::to_string(high) + ".";
            MessageBox(dialog, Text(text.c_str()).c_str(), "Imprimir", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    bool collate = IsDlgButtonChecked(dialog, kPrintDialogCollate) == BST_CHECKED;
    pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
    if (pages) pd.Flags |= PD_PAGENUMS;
    if (IsDlgButtonChecked(dialog, kPrintDialogSelection) == BST_CHECKED) pd.Flags |= PD_SELECTION;
    if (IsDlgButtonChecked(dialog, kPrintDialogToFile) == BST_CHECKED) pd.Flags |= PD_PRINTTOFILE;
    pd.nFromPage = static_cast<WORD>(from);
    pd.nToPage = static_cast<WORD>(to);
    // The printer makes the copies when the caller asks it to; otherwise the caller prints them.
    if (UsesDeviceCopies(pd)) {
        choice.settings.dmCopies = static_cast<short>(copies);
        choice.settings.dmCollate = collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
        pd.nCopies = 1;
    } else {
        choice.settings.dmCopies = 1;
        pd.nCopies = static_cast<WORD>(copies);
        if (collate) pd.Flags |= PD_COLLATE;
    }
    return true;
}

INT_PTR CALLBACK PrintDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* choice = reinterpret_cast<PrintChoice*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtr(dialog, DWLP_USER, lParam);
            InitDialog(dialog, *reinterpret_cast<PrintChoice*>(lParam));
            SetFocus(GetDlgItem(dialog, IDOK));  // as the era's dialog opens
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kPrintDialogAll:
                case kPrintDialogPages:
                case kPrintDialogSelection:
                    EnablePageNumbers(dialog);
                    return TRUE;
                case kPrintDialogProperties:
                    nrv::DialogBoxFromTemplate(PropertiesTemplate(), dialog, PropertiesProc,
                                               reinterpret_cast<LPARAM>(&choice->settings));
                    return TRUE;
                case IDOK:
                    if (TakeChoices(dialog, *choice)) EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// Puts BYTES into the caller's block, or a new one (GHND) when it has none or a smaller one.
bool Store(HGLOBAL& block, const void* bytes, std::size_t size) {
    if (!block || GlobalSize(block) < size) {
        if (block) GlobalFree(block);
        block = GlobalAlloc(GHND, size);
        if (!block) return false;
    }
    void* at = GlobalLock(block);
    if (!at) return false;
    std::memcpy(at, bytes, size);
    GlobalUnlock(block);
    return true;
}

bool StoreNames(HGLOBAL& block) {
    const nrv::PrinterFacts& p = nrv::kMachinePrinter;
    std::string strings = std::string(p.driver) + '\0' + p.name + '\0' + p.port + '\0';
    DEVNAMES names{};
    names.wDriverOffset = sizeof names;
    names.wDeviceOffset = static_cast<WORD>(names.wDriverOffset + std::strlen(p.driver) + 1);
    names.wOutputOffset = static_cast<WORD>(names.wDeviceOffset + std::strlen(p.name) + 1);
    names.wDefault = DN_DEFAULTPRN;
    std::string all(reinterpret_cast<const char*>(&names), sizeof names);
    all += strings;
    return Store(block, all.data(), all.size());
}

}  // namespace

BOOL PrintDlg(LPPRINTDLG lppd) {
    if (!lppd || lppd->lStructSize != sizeof(PRINTDLG)) return Fail(CDERR_INITIALIZATION);
    if (!MachineHasPrinter()) return Fail(PDERR_NODEFAULTPRN);
    PrintChoice choice{lppd, SettingsOf(*lppd)};
    if (!(lppd->Flags & PD_RETURNDEFAULT)) {
        if (lppd->nCopies == 0) lppd->nCopies = 1;
        INT_PTR answer =
            nrv::DialogBoxFromTemplate(PrintDialogTemplate(), lppd->hwndOwner, PrintDialogProc,
                                       reinterpret_cast<LPARAM>(&choice));
        if (answer == -1) return Fail(CDERR_INITIALIZATION);
        if (answer != IDOK) return Fail(0);
    }
    if (!Store(lppd->hDevMode, &choice.settings, sizeof choice.settings) ||
        !StoreNames(lppd->hDevNames))
        return Fail(CDERR_MEMALLOCFAILURE);
    if (lppd->Flags & PD_RETURNDC) {
        lppd->hDC = CreateDC(nrv::kMachinePrinter.driver, nrv::kMachinePrinter.name, nullptr,
                             &choice.settings);
        if (!lppd->hDC) return Fail(CDERR_INITIALIZATION);
    }
    t_dialogError = 0;
    return TRUE;
}

DWORD CommDlgExtendedError() {
    return t_dialogError;
}
