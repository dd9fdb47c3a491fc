#include "agent/settings/setting_alert_page.h"

#include <algorithm>
#include <optional>
#include <span>

#include "agent/alerts/alert_catalogue.h"
#include "agent/alertui/default_steps.h"
#include "agent/alertui/local_alert_dialog.h"
#include "agent/config/agent_parameters.h"
#include "agent/config/alert_settings.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/res/string_table.h"
#include "agent/settings/page_controls.h"
#include "agent/settings/sample_alerts.h"
#include "agent/settings/settings_messages.h"
#include "framework/core/win_app.h"
#include "framework/gdi/gdi.h"
#include "platform/include/winhelp.h"

namespace {

constexpr COLORREF kFoundColour = RGB(0, 0, 0);
constexpr COLORREF kMissingColour = RGB(0x80, 0x80, 0x80);
constexpr int kListedWithoutBatteries = 9;

// The hardware each line of the catalogue needs, by catalogue index; the memory configuration
// change (index 6) needs none.
constexpr int kNoSource = -1;
constexpr int kSourceOfLine[15] = {
    CSettingAlertPage::kTemperatureSource,
    CSettingAlertPage::kIdeSource,
    CSettingAlertPage::kScsiSource,
    CSettingAlertPage::kEccSource,
    CSettingAlertPage::kMonitorSource,
    CSettingAlertPage::kMonitorSource,
    kNoSource,
    CSettingAlertPage::kCpuSource,
    CSettingAlertPage::kUltraAtaSource,
    CSettingAlertPage::kBatterySource,
    CSettingAlertPage::kBatterySource,
    CSettingAlertPage::kBatterySource,
    CSettingAlertPage::kPcCardSource,
    CSettingAlertPage::kPcCardSource,
    CSettingAlertPage::kPcCardSource,
};

std::span<const LocalAlertInfo> Lines() {
    return LocalAlertCatalogue();
}

}  // namespace

IMPLEMENT_DYNCREATE(CSettingAlertPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSettingAlertPage, CPropertyPage)
ON_CONTROL(LBN_SELCHANGE, kAlertListControl, OnSelectionChange)
ON_COMMAND(kRestoreDefaultControl, OnRestoreDefault)
ON_CONTROL(EN_CHANGE, kActionsEditControl, OnActionsChanged)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_MESSAGE(WM_CHECKLIST_TOGGLED, OnCheckToggled)
END_MESSAGE_MAP()

CSettingAlertPage::CSettingAlertPage() : CPropertyPage(kAlertPageTemplate) {
    m_psp.dwFlags |= PSP_HASHELP;
}

CSettingAlertPage::~CSettingAlertPage() = default;

void CSettingAlertPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_LBIndex(pDX, kAlertListControl, m_selection);
    DDX_Text(pDX, kDescriptionControl, m_description);
    DDX_Text(pDX, kActionsEditControl, m_editText);
    DDX_Check(pDX, kMasterCheckControl, m_masterFlag);
}

int CSettingAlertPage::LineCount() const {
    return m_batteryPcCardSystem ? static_cast<int>(Lines().size()) : kListedWithoutBatteries;
}

int CSettingAlertPage::CatalogueIndexOfLine(int line) const {
    if (line < 0 || line >= m_list.GetCount()) return -1;
    const LocalAlertInfo* info = FindLocalAlertByTitle(static_cast<UINT>(m_list.GetItemWord(line)));
    return info ? static_cast<int>(info - Lines().data()) : -1;
}

bool CSettingAlertPage::SourceFound(int index) const {
    const int source = kSourceOfLine[index];
    return source == kNoSource || m_sourceFound[static_cast<std::size_t>(source)];
}

bool CSettingAlertPage::SelectedLineSwitchedOn() const {
    const int index = CatalogueIndexOfLine(m_selection);
    return index >= 0 && (m_mask & Lines()[static_cast<std::size_t>(index)].maskBit) != 0;
}

BOOL CSettingAlertPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_list.SubclassDlgItem(kAlertListControl, this);
    MeasureRestoreButton();

    CHardwareProbe probe;
    m_editingAllowed = probe.IsAdministrator();
    if (ReadParametersDword(kDisableAlertEditValue) != 0) m_editingAllowed = FALSE;
    m_sourceFound = {probe.HasTemperatureSensor(), probe.HasIdeDrives(), probe.HasScsiDrives(),
                     probe.HasEccMemory(),         probe.HasMonitors(),  probe.HasCpuStatus(),
                     probe.HasUltraAtaDrives(),    probe.HasBatteries(), probe.HasPcCardSlots()};
    m_batteryPcCardSystem = probe.IsBatteryPcCardSystem();

    FillList();
    LoadCustomTexts();
    LoadMask();
    GetParent()->SendMessage(WM_SET_TEST_BUTTON, m_editingAllowed, kTestButtonDemo);
    EnableEditingControls();
    RefreshList();
    SetDescription();
    UpdateData(FALSE);
    m_logo.AutoLoad(IDC_PAGE_LOGO, this);
    SetForegroundWindow();
    return TRUE;
}

// The button keeps its place and height and takes the width of its caption and a margin.
void CSettingAlertPage::MeasureRestoreButton() {
    CWnd* button = GetDlgItem(kRestoreDefaultControl);
    if (!button) return;
    SIZE text = CClientDC(this).GetTextExtent(button->GetWindowText());
    RECT r{};
    button->GetWindowRect(&r);
    ScreenToClient(&r);
    button->MoveWindow(r.left, r.top, text.cx + 10, r.bottom - r.top);
}

void CSettingAlertPage::FillList() {
    CClientDC dc(this);
    int widest = 0;
    for (int line = 0; line < LineCount(); ++line) {
        const UINT title = Lines()[static_cast<std::size_t>(line)].titleId;
        const std::string text = LoadAppString(title);
        const int index = m_list.AddItem(text.c_str(), kFoundColour, nullptr);
        if (index < 0) continue;
        m_list.SetItemWord(index, title);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
    }
    m_list.SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest));
}

void CSettingAlertPage::LoadCustomTexts() {
    CAlertSettings settings;
    settings.Open();
    for (int line = 0; line < LineCount(); ++line) {
        const LocalAlertInfo& info = Lines()[static_cast<std::size_t>(line)];
        std::string text;
        settings.ReadText(info.customTextValue, text);
        if (text.empty()) text = BuildDefaultSteps(info.firstStepId, info.lastStepId);
        m_customTexts[static_cast<std::size_t>(line)] = text;
    }
}

// The mask loses the bits of the hardware that is not there and is stored so at once. Only a
// user who may edit the settings stores it: opening the sheet is no way for anyone else to change
// them (batteries and PC Cards come and go).
void CSettingAlertPage::LoadMask() {
    CAlertSettings settings;
    settings.Open();
    settings.ReadLocalAlertMask(m_mask);
    for (std::size_t index = 0; index < Lines().size(); ++index)
        if (!SourceFound(static_cast<int>(index))) m_mask &= ~Lines()[index].maskBit;
    if (m_editingAllowed) settings.WriteLocalAlertMask(m_mask);

    m_masterFlag = m_editingAllowed;
    if (CWnd* master = GetDlgItem(kMasterCheckControl)) {
        if (!m_editingAllowed) master->EnableWindow(FALSE);
        master->ShowWindow(SW_HIDE);
    }
    m_selection = 0;
    LoadEditText();
}

void CSettingAlertPage::EnableEditingControls() {
    const BOOL enable = m_editingAllowed && m_masterFlag && SelectedLineSwitchedOn();
    for (int control : {kRestoreDefaultControl, kActionsEditControl})
        if (CWnd* window = GetDlgItem(control)) window->EnableWindow(enable);
}

void CSettingAlertPage::RefreshList() {
    for (int line = 0; line < m_list.GetCount(); ++line) {
        const int index = CatalogueIndexOfLine(line);
        if (index < 0) continue;
        const bool found = SourceFound(index);
        m_list.SetItemCheckEnabled(line, m_masterFlag && found);
        m_list.SetItemTextColour(line, found ? kFoundColour : kMissingColour);
        m_list.SetCheck(line, (m_mask & Lines()[static_cast<std::size_t>(index)].maskBit) ? 1 : 0);
    }
    m_list.Invalidate();
}

void CSettingAlertPage::SetDescription() {
    const int index = CatalogueIndexOfLine(m_selection);
    m_description.clear();
    if (index < 0) return;
    if (!SourceFound(index))
        m_description = LoadAppString(IDS_ALERT_NOT_SUPPORTED);
    else if (m_masterFlag && SelectedLineSwitchedOn())
        m_description = LoadAppString(IDS_ALERT_EDIT_HINT);
}

void CSettingAlertPage::StoreEditText() {
    const int index = CatalogueIndexOfLine(m_selection);
    if (index >= 0) m_customTexts[static_cast<std::size_t>(index)] = m_editText;
}

void CSettingAlertPage::LoadEditText() {
    const int index = CatalogueIndexOfLine(m_selection);
    if (index >= 0) m_editText = m_customTexts[static_cast<std::size_t>(index)];
}

void CSettingAlertPage::OnSelectionChange() {
    m_editText = GetDlgItemText(kActionsEditControl);
    StoreEditText();
    UpdateData(TRUE);
    GetParent()->SendMessage(WM_SET_TEST_BUTTON, m_editingAllowed, kTestButtonDemo);
    EnableEditingControls();
    SetDescription();
    LoadEditText();
    UpdateData(FALSE);
}

LRESULT CSettingAlertPage::OnCheckToggled(WPARAM wParam, LPARAM lParam) {
    // The list lets nobody else toggle a line; a toggle from elsewhere changes nothing either.
    if (!m_editingAllowed) return 1;
    const int index = CatalogueIndexOfLine(static_cast<int>(wParam));
    if (index >= 0) {
        const LocalAlertMask bit = Lines()[static_cast<std::size_t>(index)].maskBit;
        m_mask = lParam ? (m_mask | bit) : (m_mask & ~bit);
    }
    OnSelectionChange();
    SetModified();
    return 1;
}

void CSettingAlertPage::OnRestoreDefault() {
    if (!m_editingAllowed) return;
    SetModified();
    UpdateData(TRUE);
    const int index = CatalogueIndexOfLine(m_selection);
    if (index >= 0) {
        const LocalAlertInfo& info = Lines()[static_cast<std::size_t>(index)];
        m_customTexts[static_cast<std::size_t>(index)] =
            BuildDefaultSteps(info.firstStepId, info.lastStepId);
        m_editText = m_customTexts[static_cast<std::size_t>(index)];
    }
    UpdateData(FALSE);
}

void CSettingAlertPage::OnActionsChanged() {
    SetModified();
}

LRESULT CSettingAlertPage::OnCommandHelp(WPARAM, LPARAM) {
    AfxGetApp()->WinHelp(kAlertPageHelpContext, HELP_CONTEXT);
    return 1;
}

BOOL CSettingAlertPage::OnSetActive() {
    GetParent()->SendMessage(WM_SET_TEST_BUTTON, m_editingAllowed, kTestButtonDemo);
    return CPropertyPage::OnSetActive();
}

// Every listed line's text is written, changed or not. Nothing is written for a user who may not
// edit the settings, whatever reached the page.
BOOL CSettingAlertPage::OnApply() {
    UpdateData(TRUE);
    StoreEditText();
    if (m_editingAllowed) {
        CAlertSettings settings;
        settings.Open();
        settings.WriteLocalAlertMask(m_mask);
        for (int line = 0; line < LineCount(); ++line)
            settings.WriteText(Lines()[static_cast<std::size_t>(line)].customTextValue,
                               m_customTexts[static_cast<std::size_t>(line)]);
    }
    return CPropertyPage::OnApply();
}

// Only a user who may edit the settings previews: the preview stores its texts as the newest
// alert's.
void CSettingAlertPage::ShowSampleAlert() {
    if (!m_editingAllowed) return;
    UpdateData(TRUE);
    StoreEditText();
    const int index = CatalogueIndexOfLine(m_selection);
    if (index < 0) return;
    const std::optional<SampleAlertTexts> sample =
        ComposeSampleAlert(Lines()[static_cast<std::size_t>(index)].titleId);
    if (!sample) return;
    CLocalAlertDlg dialog(sample->title.c_str(), sample->message.c_str(),
                          m_customTexts[static_cast<std::size_t>(index)].c_str(),
                          sample->assetInfo.c_str(), this);
    dialog.DoModal();
}
