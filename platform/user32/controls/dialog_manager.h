// The dialog manager's own entry for the system's dialogs, whose templates are made in code
// rather than read from a program's resources.
#pragma once

#include "platform/include/dialogs.h"
#include "platform/user32/windows/resource_script.h"

namespace nrv {

// Runs a modal dialog already made: the owner is disabled while it runs; the result EndDialog
// gave, -1 when there is no dialog.
INT_PTR RunModalDialog(HWND dialog, HWND owner);
// A dialog window from the template T, made as CreateDialogParam makes one from a program's
// resources; null when it cannot be made.
HWND CreateDialogFromTemplate(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);
// A modal dialog from the template T, as DialogBoxParam runs one from a program's resources.
INT_PTR DialogBoxFromTemplate(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);

}  // namespace nrv
