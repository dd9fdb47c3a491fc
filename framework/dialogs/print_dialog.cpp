#include "framework/dialogs/print_dialog.h"

#include "platform/include/wingdi.h"

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) {
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
    if (m_pd.hDevMode) GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames) GlobalFree(m_pd.hDevNames);
    if (m_pd.hDC) DeleteDC(static_cast<HDC>(m_pd.hDC));
}

BOOL CPrintDialog::GetDefaults() {
    m_pd.Flags |= PD_RETURNDEFAULT;
    BOOL found = PrintDlg(&m_pd);
    m_pd.Flags &= ~PD_RETURNDEFAULT;
    return found;
}

INT_PTR CPrintDialog::DoModal() {
    m_pd.Flags |= PD_RETURNDC;
    m_pd.hDC = nullptr;
    return PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

HDC CPrintDialog::CreatePrinterDC() {
    HDC dc = static_cast<HDC>(m_pd.hDC);
    m_pd.hDC = nullptr;
    return dc;
}
