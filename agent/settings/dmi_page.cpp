#include "agent/settings/dmi_page.h"

#include "agent/alertui/app_string_format.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/res/string_ids.h"
#include "agent/settings/page_controls.h"
#include "agent/settings/settings_messages.h"
#include "framework/core/win_app.h"
#include "platform/include/winhelp.h"

IMPLEMENT_DYNCREATE(CSettingDMIPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSettingDMIPage, CPropertyPage)
ON_WM_TIMER()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CSettingDMIPage::CSettingDMIPage() : CPropertyPage(IDD_SETTING_DMI) {
    m_psp.dwFlags |= PSP_HASHELP;
}

CSettingDMIPage::~CSettingDMIPage() = default;

void CSettingDMIPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DMI_STATUS, m_status);
    DDX_Text(pDX, IDC_DMI_DESCRIPTION, m_description);
    DDX_Text(pDX, IDC_DMI_VERSION, m_version);
    DDX_Text(pDX, IDC_DMI_NOTE, m_note);
}

BOOL CSettingDMIPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_detectionTimer = SetTimer(kDmiDetectionTimer, kDmiDetectionDelayMs);
    m_logo.AutoLoad(IDC_PAGE_LOGO, this);
    SetForegroundWindow();
    return TRUE;
}

BOOL CSettingDMIPage::OnSetActive() {
    if (CWnd* sheet = GetParent()) sheet->SendMessage(WM_SET_TEST_BUTTON, 0, kTestButtonHidden);
    return CPropertyPage::OnSetActive();
}

void CSettingDMIPage::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kDmiDetectionTimer) return;
    BeginWaitCursor();
    {
        CHardwareProbe probe;
        probe.GetDmiStatusText(m_status);
        probe.GetDmiDescription(m_description);
        probe.GetDmiVersion(m_version);
        m_note = FormatAppString(IDS_STATUS_HELP_NOTE, LoadAppString(IDS_DMI).c_str());
    }
    EndWaitCursor();
    UpdateData(FALSE);
    if (!KillTimer(m_detectionTimer))
        MessageBox("Failed to kill timer for DMI Detection.", nullptr, MB_OK);
}

LRESULT CSettingDMIPage::OnCommandHelp(WPARAM, LPARAM) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(kDmiHelpContext, HELP_CONTEXT);
    return 1;
}
