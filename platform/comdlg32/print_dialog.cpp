#include "platform/include/print_dialog.h"

#include "platform/base/error_mapping.h"
#include "platform/include/printing.h"
#include "platform/machine/machine.h"
#include "platform/machine/print_spool.h"
#include "platform/user32/controls/dialog_manager.h"

namespace {

thread_local DWORD t_dialogError = 0;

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

// The dialog a person answers: the printers in a list, the first chosen, OK and Cancelar.
nrv::DialogTemplate PrintDialogTemplate() {
    nrv::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 200;
    t.cy = 66;
    t.caption = "Imprimir";
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    t.controls = {
        {-1, "STATIC", "Impressora:", 7, 7, 120, 8, child | SS_LEFT, 0},
        {kPrintDialogPrinterList, "LISTBOX", "", 7, 18, 130, 40,
         child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 0},
        {IDOK, "BUTTON", "OK", 143, 18, 50, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {IDCANCEL, "BUTTON", "Cancelar", 143, 36, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON, 0},
    };
    return t;
}

INT_PTR CALLBACK PrintDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dialog, kPrintDialogPrinterList, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(nrv::kMachinePrinter.name));
            SendDlgItemMessage(dialog, kPrintDialogPrinterList, LB_SETCURSEL, 0, 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

BOOL PrintDlg(LPPRINTDLG lppd) {
    if (!lppd || lppd->lStructSize != sizeof(PRINTDLG)) return Fail(CDERR_INITIALIZATION);
    if (!MachineHasPrinter()) return Fail(PDERR_NODEFAULTPRN);
    if (!(lppd->Flags & PD_RETURNDEFAULT)) {
        INT_PTR answer =
            nrv::DialogBoxFromTemplate(PrintDialogTemplate(), lppd->hwndOwner, PrintDialogProc, 0);
        if (answer == -1) return Fail(CDERR_INITIALIZATION);
        if (answer != IDOK) return Fail(0);
    }
    if (lppd->Flags & PD_RETURNDC) {
        lppd->hDC =
            CreateDC(nrv::kMachinePrinter.driver, nrv::kMachinePrinter.name, nullptr, nullptr);
        if (!lppd->hDC) return Fail(CDERR_INITIALIZATION);
    }
    t_dialogError = 0;
    return TRUE;
}

DWORD CommDlgExtendedError() {
    return t_dialogError;
}
