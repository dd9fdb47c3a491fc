#include "agent/settings/dmi_page.h"

#include <memory>
#include <mutex>

#include "agent/alertui/app_string_format.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/res/string_ids.h"
#include "agent/settings/page_controls.h"
#include "agent/settings/settings_messages.h"
#include "framework/core/win_app.h"
#include "platform/include/handles.h"
#include "platform/include/threads.h"
#include "platform/include/user_messages.h"
#include "platform/include/winhelp.h"

IMPLEMENT_DYNCREATE(CSettingDMIPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSettingDMIPage, CPropertyPage)
ON_WM_TIMER()
ON_MESSAGE(kDmiDetected, OnDmiDetected)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CSettingDMIPage::CSettingDMIPage() : CPropertyPage(IDD_SETTING_DMI) {
    m_psp.dwFlags |= PSP_HASHELP;
}

CSettingDMIPage::~CSettingDMIPage() {
    if (m_detected) EndWaitCursor();  // a detection still running: its answers find no page
}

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

namespace {

// One detection at a time: the service layer's answers come through one callback.
std::mutex g_detectionLock;

struct DetectionRequest {
    HWND page;
    std::shared_ptr<DmiDetectionTexts> texts;
};

void Detect(DmiDetectionTexts& texts) {
    std::lock_guard lock(g_detectionLock);
    CHardwareProbe probe;
    probe.GetDmiStatusText(texts.status);
    probe.GetDmiDescription(texts.description);
    probe.GetDmiVersion(texts.version);
}

DWORD WINAPI DetectionThread(LPVOID context) {
    std::unique_ptr<DetectionRequest> request(static_cast<DetectionRequest*>(context));
    Detect(*request->texts);
    PostMessage(request->page, kDmiDetected, 0, 0);  // a page that is gone takes nothing
    return 0;
}

}  // namespace

void CSettingDMIPage::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kDmiDetectionTimer) return;
    if (!KillTimer(m_detectionTimer))
        MessageBox("Failed to kill timer for DMI Detection.", nullptr, MB_OK);
    BeginWaitCursor();
    m_detected = std::make_shared<DmiDetectionTexts>();
    auto request = std::make_unique<DetectionRequest>(DetectionRequest{GetSafeHwnd(), m_detected});
    if (HANDLE thread = CreateThread(nullptr, 0, DetectionThread, request.get(), 0, nullptr)) {
        request.release();  // the thread's now
        CloseHandle(thread);
        return;
    }
    // No thread to be had: the detection runs here, bounded as it is.
    Detect(*m_detected);
    OnDmiDetected(0, 0);
}

LRESULT CSettingDMIPage::OnDmiDetected(WPARAM, LPARAM) {
    if (!m_detected) return 0;
    m_status = m_detected->status;
    m_description = m_detected->description;
    m_version = m_detected->version;
    m_note = FormatAppString(IDS_STATUS_HELP_NOTE, LoadAppString(IDS_DMI).c_str());
    m_detected.reset();
    EndWaitCursor();
    UpdateData(FALSE);
    return 0;
}

LRESULT CSettingDMIPage::OnCommandHelp(WPARAM, LPARAM) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(kDmiHelpContext, HELP_CONTEXT);
    return 1;
}
