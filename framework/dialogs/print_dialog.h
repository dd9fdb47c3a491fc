// CPrintDialog: the framework's print dialog object; GetDefaults asks for the default printer
// without showing the dialog.
#pragma once

#include "framework/windows/wnd.h"
#include "platform/include/print_dialog.h"

class CPrintDialog : public CObject {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);

    // TRUE when there is a default printer.
    BOOL GetDefaults();

    PRINTDLG m_pd{};
};
