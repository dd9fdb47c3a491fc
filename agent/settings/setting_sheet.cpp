#include "agent/settings/setting_sheet.h"

#include <initializer_list>

#include "agent/monitor/main_frame.h"
#include "agent/res/string_table.h"
#include "agent/settings/settings_messages.h"

namespace {

constexpr DWORD kTestButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kTestButtonGap = 5;  // pixels between the test button and OK

}  // namespace

IMPLEMENT_DYNAMIC(CSettingSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CSettingSheet, CPropertySheet)
ON_WM_CLOSE()
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_COMMAND(kTestButtonControl, OnTestButton)
ON_MESSAGE(WM_SET_TEST_BUTTON, OnSetTestButton)
END_MESSAGE_MAP()

CSettingSheet::CSettingSheet(LPCTSTR caption, CWnd* parent, UINT startPage)
    : CPropertySheet(caption, parent, startPage) {
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{
             &m_alertPage, &m_snmpPage, &m_dmiPage, &m_backupPage, &m_versionPage})
        AddPage(page);
    m_psh.dwFlags |= PSH_HASHELP;
    m_closeCode = 0;
    m_closeDetail = 0;
    m_notifyWindow = parent;
}

CSettingSheet::~CSettingSheet() = default;

BOOL CSettingSheet::Create(DWORD closeCode, DWORD closeDetail) {
    m_closeCode = closeCode;
    m_closeDetail = closeDetail;
    return CPropertySheet::Create(nullptr, static_cast<DWORD>(-1), WS_EX_TOOLWINDOW);
}

BOOL CSettingSheet::OnInitDialog() {
    // The start page's activation already sets the button, so it is made first.
    const RECT empty{};
    m_testButton.Create("BUTTON", LoadAppString(IDS_TEST_BUTTON_DEMO).c_str(), kTestButtonStyle,
                        empty, this, kTestButtonControl);

    // Modeless, the framework would hide OK, Cancel, Apply and Help; this sheet keeps them.
    const DWORD flags = m_psh.dwFlags;
    m_psh.dwFlags &= ~PSH_MODELESS;
    const BOOL result = CPropertySheet::OnInitDialog();
    m_psh.dwFlags = flags;

    PlaceTestButton();
    CenterWindow();  // without an owner: on the desktop
    SetForegroundWindow();
    ShowWindow(SW_SHOWNORMAL);
    SetActivePage(kOpeningPage);
    return result;
}

// Left of OK, as wide and high as OK, 5 pixels apart, in OK's font.
void CSettingSheet::PlaceTestButton() {
    CWnd* ok = GetDlgItem(IDOK);
    if (!ok || !m_testButton.m_hWnd) return;
    m_testButton.SetFont(ok->GetFont(), FALSE);
    RECT r{};
    ok->GetWindowRect(&r);
    const int width = r.right - r.left;
    RECT placed{r.left - width - kTestButtonGap, r.top, r.left - kTestButtonGap, r.bottom};
    ScreenToClient(&placed);
    m_testButton.MoveWindow(placed.left, placed.top, placed.right - placed.left,
                            placed.bottom - placed.top, TRUE);
}

void CSettingSheet::PostNcDestroy() {
    CPropertySheet::PostNcDestroy();
    delete this;
}

void CSettingSheet::NotifyClosed() {
    if (m_notifyWindow && m_notifyWindow->m_hWnd)
        m_notifyWindow->SendMessage(WM_POPUP_CLOSED, m_closeCode, m_closeDetail);
}

// Every page whose window was made is applied, whatever it answers; then the sheet closes.
void CSettingSheet::OnOK() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page->GetSafeHwnd()) page->OnApply();
    }
    NotifyClosed();
    EndDialog(IDOK);
}

void CSettingSheet::OnCancel() {
    NotifyClosed();
    EndDialog(IDCANCEL);
}

void CSettingSheet::OnClose() {
    NotifyClosed();
    CPropertySheet::OnClose();
}

void CSettingSheet::OnTestButton() {
    CPropertyPage* active = GetActivePage();
    if (active == &m_alertPage)
        m_alertPage.ShowSampleAlert();
    else if (active == &m_snmpPage)
        m_snmpPage.SendTestTrap();
}

LRESULT CSettingSheet::OnSetTestButton(WPARAM wParam, LPARAM lParam) {
    if (!m_testButton.m_hWnd) return 0;
    m_testButton.ShowWindow(lParam != kTestButtonHidden ? SW_SHOW : SW_HIDE);
    m_testButton.EnableWindow(wParam != 0);
    m_testButton.SetWindowText(
        LoadAppString(lParam == kTestButtonDemo ? IDS_TEST_BUTTON_DEMO : IDS_TEST_BUTTON_TEST)
            .c_str());
    return 0;
}
