// CSettingSNMPPage: the settings console's page of the SNMP agent's trap destinations: whether
// the agent runs with the maker's extension, the communities with their destinations as a tree,
// adding, changing and removing the destinations of "Public" (administrators only, unless
// "DisableSnmpEdit" forbids it), the rewrite of the configuration with a restart of the agent,
// and the test trap.
#pragma once

#include <string>

#include "agent/probes/dmi_service_layer.h"
#include "agent/settings/trap_configuration.h"
#include "framework/controls/tree_ctrl.h"
#include "framework/dialogs/property_sheet.h"

inline constexpr UINT IDD_SETTING_SNMP = 104;
inline constexpr int IDC_SNMP_STATUS = 1300;
inline constexpr int IDC_TRAP_TREE = 1301;
inline constexpr int IDC_ADD_DESTINATION = 1302;
inline constexpr int IDC_REMOVE_ITEM = 1303;
inline constexpr int IDC_EDIT_DESTINATION = 1304;
inline constexpr int IDC_SNMP_NOTE = 1305;
inline constexpr DWORD kSnmpHelpContext = 68;

// The community whose destinations the page changes.
inline constexpr const char* kPublicCommunity = "Public";

class CSettingSNMPPage : public CPropertyPage {
    DECLARE_DYNCREATE(CSettingSNMPPage)

public:
    CSettingSNMPPage();
    ~CSettingSNMPPage() override;

    // The sheet's test button on this page: saves first when asked to, then asks the maker's
    // SNMP extension for a test trap.
    void SendTestTrap();

    BOOL OnApply() override;
    BOOL OnSetActive() override;

    // What the tree holds now, in tree order.
    TrapConfiguration TreeConfiguration() const;
    BOOL EditingAllowed() const { return m_editingAllowed; }
    ExtensionStatus SnmpStatus() const { return m_snmpStatus; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnAddDestination();
    void OnRemoveItem();
    void OnEditDestination();
    void OnSelChanged(NMHDR* pNotifyStruct, LRESULT* pResult);
    void OnBeginLabelEdit(NMHDR* pNotifyStruct, LRESULT* pResult);
    void OnEndLabelEdit(NMHDR* pNotifyStruct, LRESULT* pResult);
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void BuildImageList();
    void FillTree();
    // The community an item belongs to: the item itself, or its parent.
    HTREEITEM CommunityOf(HTREEITEM item) const;
    bool IsPublic(HTREEITEM community) const;
    void EnableButtons(BOOL add, BOOL removeAndEdit);
    void UpdateTestButton();
    void MarkChanged();

    CTreeCtrl m_tree;
    std::string m_status;
    std::string m_note;
    CImageList m_images;
    BOOL m_editingAllowed = FALSE;
    ExtensionStatus m_snmpStatus = 0;
    CBitmapButton m_logo;
    BOOL m_changed = FALSE;
    bool m_configurationRead = false;
};
