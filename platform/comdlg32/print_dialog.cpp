#include "platform/include/print_dialog.h"

#include "platform/base/error_mapping.h"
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
    // A machine that cannot be read has no printer either; the last error says why.
    bool printer = nrv::ApiCall(nrv::ApiFamily::Other, false,
                                [] { return nrv::Machine::Current().Settings().printer; });
    if (!printer) return Fail(PDERR_NODEFAULTPRN);
    t_dialogError = 0;
    return TRUE;
}

DWORD CommDlgExtendedError() {
    return t_dialogError;
}
