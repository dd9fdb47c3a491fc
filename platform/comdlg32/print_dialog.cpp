#include "platform/include/print_dialog.h"

#include "platform/machine/machine.h"

namespace {

thread_local DWORD t_dialogError = 0;

BOOL Fail(DWORD error) {
    t_dialogError = error;
    return FALSE;
}

}  // namespace

BOOL PrintDlg(LPPRINTDLG lppd) {
    if (!lppd || lppd->lStructSize != sizeof(PRINTDLG)) return Fail(CDERR_INITIALIZATION);
    if (!(lppd->Flags & PD_RETURNDEFAULT)) return Fail(CDERR_INITIALIZATION);
    try {
        if (!nrv::Machine::Current().Settings().printer) return Fail(PDERR_NODEFAULTPRN);
    } catch (const nrv::MachineError&) {
        return Fail(PDERR_NODEFAULTPRN);
    }
    t_dialogError = 0;
    return TRUE;
}

DWORD CommDlgExtendedError() {
    return t_dialogError;
}
