#include "agent/settings/trap_dest_dialog.h"

CTrapDestDlg::CTrapDestDlg(const std::string& title, const std::string& destination, CWnd* pParent)
    : CDialog(IDD_TRAP_DESTINATION, pParent), m_destination(destination), m_title(title) {}

CTrapDestDlg::~CTrapDestDlg() = default;

void CTrapDestDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TRAP_DESTINATION, m_destination);
}

BOOL CTrapDestDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_title.c_str());
    return TRUE;
}
