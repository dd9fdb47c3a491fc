// CSettingBackupPage: the settings console's page that tells whether proactive backup software
// is present, detected once when the page first opens.
#pragma once

#include <string>

#include "framework/controls/controls.h"
#include "framework/dialogs/property_sheet.h"

inline constexpr UINT IDD_SETTING_BACKUP = 106;
inline constexpr int IDC_BACKUP_STATUS = 1500;
inline constexpr DWORD kBackupHelpContext = 70;

class CSettingBackupPage : public CPropertyPage {
    DECLARE_DYNCREATE(CSettingBackupPage)

public:
    CSettingBackupPage();
    ~CSettingBackupPage() override;

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    std::string m_status;
    CBitmapButton m_logo;
};
