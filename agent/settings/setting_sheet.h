// CSettingSheet: the settings console, one modeless property sheet with five pages in a fixed
// order and a test button of its own, captioned and enabled by the active page. It tells the
// window that opened it when it closes (WM_POPUP_CLOSED) and deletes itself after its window.
#pragma once

#include "agent/settings/backup_page.h"
#include "agent/settings/dmi_page.h"
#include "agent/settings/setting_alert_page.h"
#include "agent/settings/snmp_page.h"
#include "agent/settings/version_page.h"
#include "framework/controls/controls.h"
#include "framework/dialogs/property_sheet.h"

inline constexpr int kTestButtonControl = 1800;
// The page the sheet shows when it opens: the version page.
inline constexpr int kOpeningPage = 4;

class CSettingSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CSettingSheet)

public:
    // The pages are added in their order; `parent` is the window told of the closing.
    CSettingSheet(LPCTSTR caption, CWnd* parent, UINT startPage);
    ~CSettingSheet() override;

    using CPropertySheet::Create;
    // Makes the sheet's window, modeless and without an owner; `closeCode` and `closeDetail`
    // are what WM_POPUP_CLOSED carries when it closes.
    BOOL Create(DWORD closeCode, DWORD closeDetail);

    BOOL OnInitDialog() override;

    // The pages, in the order of their tabs.
    CSettingAlertPage m_alertPage;
    CSettingSNMPPage m_snmpPage;
    CSettingDMIPage m_dmiPage;
    CSettingBackupPage m_backupPage;
    CSettingVersionPage m_versionPage;

protected:
    // After the window has gone the sheet deletes itself.
    void PostNcDestroy() override;

    void OnOK();
    void OnCancel();
    void OnClose();
    void OnTestButton();
    LRESULT OnSetTestButton(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void NotifyClosed();
    void PlaceTestButton();

    CButton m_testButton;
    DWORD m_closeCode = 0;
    DWORD m_closeDetail = 0;
    CWnd* m_notifyWindow = nullptr;
};
