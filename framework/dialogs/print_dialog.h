// CPrintDialog: the framework's print dialog object. DoModal shows the machine's print dialog;
// GetDefaults asks for the default printer without showing it.
#pragma once

#include "framework/windows/wnd.h"
#include "platform/include/print_dialog.h"

class CPrintDialog : public CObject {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // Gives back the printer's settings and names the dialog made.
    ~CPrintDialog() override;
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK when the person chose a printer and confirmed, IDCANCEL otherwise (also when the
    // machine has no printer).
    INT_PTR DoModal();
    // TRUE when there is a default printer.
    BOOL GetDefaults();
    // A context for the printer chosen in DoModal, the caller's to delete (DeleteDC); null
    // before a confirmed DoModal, and after the context was handed out once.
    HDC CreatePrinterDC();

    PRINTDLG m_pd{};
};
