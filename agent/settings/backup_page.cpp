#include "agent/settings/backup_page.h"

#include "agent/monitor/hardware_probe.h"
#include "agent/settings/page_controls.h"
#include "agent/settings/settings_messages.h"
#include "framework/core/win_app.h"
#include "platform/include/winhelp.h"

IMPLEMENT_DYNCREATE(CSettingBackupPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSettingBackupPage, CPropertyPage)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CSettingBackupPage::CSettingBackupPage() : CPropertyPage(IDD_SETTING_BACKUP) {
    m_psp.dwFlags |= PSP_HASHELP;
}

CSettingBackupPage::~CSettingBackupPage() = default;

void CSettingBackupPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_BACKUP_STATUS, m_status);
}

BOOL CSettingBackupPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CHardwareProbe probe;
    probe.GetBackupStatusText(m_status);
    UpdateData(FALSE);
    m_logo.AutoLoad(IDC_PAGE_LOGO, this);
    SetForegroundWindow();
    return TRUE;
}

BOOL CSettingBackupPage::OnSetActive() {
    if (CWnd* sheet = GetParent()) sheet->SendMessage(WM_SET_TEST_BUTTON, 0, kTestButtonHidden);
    return CPropertyPage::OnSetActive();
}

LRESULT CSettingBackupPage::OnCommandHelp(WPARAM, LPARAM) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(kBackupHelpContext, HELP_CONTEXT);
    return 1;
}
