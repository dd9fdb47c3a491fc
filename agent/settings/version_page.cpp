#include "agent/settings/version_page.h"

#include "agent/app/process_values.h"
#include "agent/settings/page_controls.h"
#include "agent/settings/settings_messages.h"
#include "agent/settings/version_line.h"
#include "framework/core/win_app.h"
#include "framework/gdi/gdi.h"
#include "platform/include/winhelp.h"

IMPLEMENT_DYNCREATE(CSettingVersionPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSettingVersionPage, CPropertyPage)
ON_WM_PAINT()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CSettingVersionPage::CSettingVersionPage() : CPropertyPage(IDD_SETTING_VERSION) {
    m_psp.dwFlags |= PSP_HASHELP;
}

CSettingVersionPage::~CSettingVersionPage() = default;

void CSettingVersionPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
}

BOOL CSettingVersionPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    SetDlgItemText(IDC_VERSION_LINE, BuildVersionLine(g_osVersion.dwPlatformId).c_str());
    m_logo.AutoLoad(IDC_PAGE_LOGO, this);
    SetForegroundWindow();
    return TRUE;
}

BOOL CSettingVersionPage::OnSetActive() {
    if (CWnd* sheet = GetParent()) sheet->SendMessage(WM_SET_TEST_BUTTON, 0, kTestButtonHidden);
    return CPropertyPage::OnSetActive();
}

void CSettingVersionPage::OnPaint() {
    CPaintDC dc(this);
    CWnd* place = GetDlgItem(IDC_VERSION_PICTURE);
    if (!place) return;
    RECT rect{};
    place->GetWindowRect(&rect);
    ScreenToClient(&rect);
    CBitmap picture;
    if (!picture.LoadBitmap(IDB_VERSION_PICTURE)) return;
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc)) return;
    HGDIOBJ previous = memory.SelectObject(&picture);
    BITMAP size{};
    picture.GetBitmap(&size);
    dc.BitBlt(rect.left, rect.top, size.bmWidth, size.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}

LRESULT CSettingVersionPage::OnCommandHelp(WPARAM, LPARAM) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(kVersionHelpContext, HELP_CONTEXT);
    return 1;
}
