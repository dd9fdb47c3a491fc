#include "agent/settings/snmp_page.h"

#include "agent/alerts/snmp_extension_library.h"
#include "agent/alertui/app_string_format.h"
#include "agent/config/agent_parameters.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/probes/no_case.h"
#include "agent/res/string_ids.h"
#include "agent/settings/page_controls.h"
#include "agent/settings/settings_messages.h"
#include "agent/settings/trap_dest_dialog.h"
#include "framework/core/win_app.h"
#include "platform/include/message_box.h"
#include "platform/include/modules.h"
#include "platform/include/resources.h"
#include "platform/include/winhelp.h"

namespace {

// The tree's pictures: a community, a community while selected, a destination.
constexpr UINT kTreeIcons[] = {130, 131, 132};
constexpr int kSelectedCommunityImage = 0;
constexpr int kCommunityImage = 1;
constexpr int kDestinationImage = 2;

constexpr const char* kGenericTrapExport = "NrvGenericTrap";
typedef BOOL(WINAPI* NrvGenericTrapFn)(LPCSTR text);

// The program's icons: the application's instance, or the program's own module.
HINSTANCE ProgramInstance() {
    CWinApp* app = AfxGetApp();
    return app && app->m_hInstance ? app->m_hInstance : GetModuleHandle(nullptr);
}

}  // namespace

IMPLEMENT_DYNCREATE(CSettingSNMPPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSettingSNMPPage, CPropertyPage)
ON_COMMAND(IDC_ADD_DESTINATION, OnAddDestination)
ON_COMMAND(IDC_REMOVE_ITEM, OnRemoveItem)
ON_COMMAND(IDC_EDIT_DESTINATION, OnEditDestination)
ON_NOTIFY(TVN_SELCHANGED, IDC_TRAP_TREE, OnSelChanged)
ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_TRAP_TREE, OnBeginLabelEdit)
ON_NOTIFY(TVN_ENDLABELEDIT, IDC_TRAP_TREE, OnEndLabelEdit)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CSettingSNMPPage::CSettingSNMPPage() : CPropertyPage(IDD_SETTING_SNMP) {
    m_psp.dwFlags |= PSP_HASHELP;
}

CSettingSNMPPage::~CSettingSNMPPage() = default;

void CSettingSNMPPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRAP_TREE, m_tree);
    DDX_Text(pDX, IDC_SNMP_STATUS, m_status);
    DDX_Text(pDX, IDC_SNMP_NOTE, m_note);
}

void CSettingSNMPPage::BuildImageList() {
    if (!m_images.Create(16, 15, ILC_MASK, 0, 1)) return;
    for (UINT id : kTreeIcons) {
        HICON icon = LoadIcon(ProgramInstance(), MAKEINTRESOURCE(id));
        if (!icon || m_images.Add(icon) < 0) {
            m_images.DeleteImageList();
            return;
        }
    }
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
}

BOOL CSettingSNMPPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    BuildImageList();
    CHardwareProbe probe;
    m_editingAllowed = probe.IsAdministrator();
    m_snmpStatus = probe.GetSnmpStatusText(m_status);
    if (ReadParametersDword(kDisableSnmpEditValue) != 0) m_editingAllowed = FALSE;
    FillTree();
    m_tree.EnableWindow(m_snmpStatus != 0);
    const BOOL buttons = m_snmpStatus == 2 && m_editingAllowed;
    EnableButtons(buttons, buttons);
    m_note = FormatAppString(IDS_STATUS_HELP_NOTE, LoadAppString(IDS_SNMP).c_str());
    UpdateData(FALSE);
    m_logo.AutoLoad(IDC_PAGE_LOGO, this);
    SetForegroundWindow();
    return TRUE;
}

void CSettingSNMPPage::FillTree() {
    TrapConfiguration configuration;
    m_configurationRead = ReadTrapConfiguration(configuration);
    if (!m_configurationRead) return;
    bool hasPublic = false;
    for (const auto& community : configuration) {
        hasPublic = hasPublic || EqualNoCase(community.name.c_str(), "PUBLIC");
        HTREEITEM root =
            m_tree.InsertItem(community.name.c_str(), kCommunityImage, kSelectedCommunityImage);
        for (const auto& destination : community.destinations) {
            m_tree.Expand(root, TVE_EXPAND);
            m_tree.InsertItem(destination.c_str(), kDestinationImage, kDestinationImage, root);
        }
    }
    if (!hasPublic)
        m_tree.InsertItem(kPublicCommunity, kCommunityImage, kSelectedCommunityImage, TVI_ROOT,
                          TVI_FIRST);
}

TrapConfiguration CSettingSNMPPage::TreeConfiguration() const {
    TrapConfiguration configuration;
    for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
        TrapCommunity community{m_tree.GetItemText(root), {}};
        for (HTREEITEM child = m_tree.GetChildItem(root); child;
             child = m_tree.GetNextSiblingItem(child))
            community.destinations.push_back(m_tree.GetItemText(child));
        configuration.push_back(std::move(community));
    }
    return configuration;
}

HTREEITEM CSettingSNMPPage::CommunityOf(HTREEITEM item) const {
    HTREEITEM parent = m_tree.GetParentItem(item);
    return parent ? parent : item;
}

bool CSettingSNMPPage::IsPublic(HTREEITEM community) const {
    return EqualNoCase(m_tree.GetItemText(community).c_str(), kPublicCommunity);
}

void CSettingSNMPPage::EnableButtons(BOOL add, BOOL removeAndEdit) {
    if (CWnd* button = GetDlgItem(IDC_ADD_DESTINATION)) button->EnableWindow(add);
    if (CWnd* button = GetDlgItem(IDC_REMOVE_ITEM)) button->EnableWindow(removeAndEdit);
    if (CWnd* button = GetDlgItem(IDC_EDIT_DESTINATION)) button->EnableWindow(removeAndEdit);
}

void CSettingSNMPPage::UpdateTestButton() {
    bool anyDestination = false;
    for (HTREEITEM root = m_tree.GetRootItem(); root && !anyDestination;
         root = m_tree.GetNextSiblingItem(root))
        anyDestination = m_tree.ItemHasChildren(root);
    const WPARAM enable = anyDestination && m_editingAllowed && m_snmpStatus == 2 ? 1 : 0;
    if (CWnd* sheet = GetParent()) sheet->SendMessage(WM_SET_TEST_BUTTON, enable, kTestButtonTest);
}

void CSettingSNMPPage::MarkChanged() {
    SetModified(TRUE);
    m_changed = TRUE;
}

BOOL CSettingSNMPPage::OnSetActive() {
    UpdateTestButton();
    ::SetFocus(m_tree.GetSafeHwnd());
    return CPropertyPage::OnSetActive();
}

void CSettingSNMPPage::OnSelChanged(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected) {
        EnableButtons(FALSE, FALSE);
        return;
    }
    const BOOL add = IsPublic(CommunityOf(selected)) && m_editingAllowed;
    EnableButtons(add, add && m_tree.GetParentItem(selected) != nullptr);
}

void CSettingSNMPPage::OnBeginLabelEdit(NMHDR* pNotifyStruct, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMTVDISPINFO*>(pNotifyStruct);
    *pResult = !m_editingAllowed || m_tree.ItemHasChildren(info->item.hItem) ? 1 : 0;
}

void CSettingSNMPPage::OnEndLabelEdit(NMHDR* pNotifyStruct, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMTVDISPINFO*>(pNotifyStruct);
    *pResult = 0;
    if (!info->item.pszText || !m_editingAllowed) return;
    // A community becomes a key of the registry: a name that cannot be one is not taken.
    const bool community = m_tree.GetParentItem(info->item.hItem) == nullptr;
    if (community && !IsCommunityName(info->item.pszText)) return;
    MarkChanged();
    m_tree.SetItemText(info->item.hItem, info->item.pszText);
}

void CSettingSNMPPage::OnAddDestination() {
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected || !m_editingAllowed) return;
    HTREEITEM parent = m_tree.GetParentItem(selected);
    HTREEITEM community = parent ? parent : selected;
    CTrapDestDlg dialog(FormatAppString(IDS_ADD_TRAP_TITLE, m_tree.GetItemText(community).c_str()),
                        "", this);
    if (dialog.DoModal() != IDOK) return;
    MarkChanged();
    HTREEITEM added = parent ? m_tree.InsertItem(dialog.m_destination.c_str(), kDestinationImage,
                                                 kDestinationImage, parent, selected)
                             : m_tree.InsertItem(dialog.m_destination.c_str(), kDestinationImage,
                                                 kDestinationImage, selected, TVI_LAST);
    m_tree.Expand(community, TVE_EXPAND);
    m_tree.SelectItem(added);
    UpdateTestButton();
}

void CSettingSNMPPage::OnRemoveItem() {
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected || !m_editingAllowed) return;
    MarkChanged();
    m_tree.DeleteItem(selected);
    UpdateTestButton();
}

void CSettingSNMPPage::OnEditDestination() {
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected || !m_editingAllowed) return;
    HTREEITEM community = m_tree.GetParentItem(selected);
    if (!community) return;
    CTrapDestDlg dialog(FormatAppString(IDS_EDIT_TRAP_TITLE, m_tree.GetItemText(community).c_str()),
                        m_tree.GetItemText(selected), this);
    if (dialog.DoModal() != IDOK) return;
    MarkChanged();
    m_tree.SetItemText(selected, dialog.m_destination.c_str());
}

BOOL CSettingSNMPPage::OnApply() {
    // Only who may change the destinations writes them, and only over a configuration the page
    // has read: a tree that never held it would wipe every destination.
    if (m_editingAllowed && m_configurationRead) {
        WriteTrapConfiguration(TreeConfiguration());
        if (m_changed) {
            BeginWaitCursor();
            CHardwareProbe probe;
            probe.RestartSnmp();
            EndWaitCursor();
        }
    }
    m_changed = FALSE;
    SetModified(FALSE);
    return CPropertyPage::OnApply();
}

void CSettingSNMPPage::SendTestTrap() {
    if (m_changed) {
        if (MessageBox(LoadAppString(IDS_TEST_TRAP_SAVE_FIRST).c_str(),
                       LoadAppString(IDS_TEST_TRAP_CAPTION).c_str(),
                       MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        OnApply();
    }
    HMODULE library = LoadLibrary(kSnmpExtensionLibraryName);
    if (!library) return;
    auto trap = reinterpret_cast<NrvGenericTrapFn>(GetProcAddress(library, kGenericTrapExport));
    if (trap) {
        trap(LoadAppString(IDS_TEST_TRAP_TEXT).c_str());
        MessageBeep(0xFFFFFFFF);
        MessageBox(LoadAppString(IDS_TEST_TRAP_SENT).c_str(),
                   LoadAppString(IDS_TEST_TRAP_CAPTION).c_str(), MB_OK);
    }
    FreeLibrary(library);
}

LRESULT CSettingSNMPPage::OnCommandHelp(WPARAM, LPARAM) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(kSnmpHelpContext, HELP_CONTEXT);
    return 1;
}
