// CSettingDMIPage: the settings console's page of the DMI service layer: whether one runs and
// has the maker's extensions, its description and version. The detection can take seconds, so
// it runs half a second after the page first opens, once per page window.
#pragma once

#include <string>

#include "framework/controls/controls.h"
#include "framework/dialogs/property_sheet.h"

inline constexpr UINT IDD_SETTING_DMI = 105;
inline constexpr int IDC_DMI_STATUS = 1400;
inline constexpr int IDC_DMI_DESCRIPTION = 1401;
inline constexpr int IDC_DMI_VERSION = 1402;
inline constexpr int IDC_DMI_NOTE = 1403;
inline constexpr UINT_PTR kDmiDetectionTimer = 100;
inline constexpr UINT kDmiDetectionDelayMs = 500;
inline constexpr DWORD kDmiHelpContext = 69;

class CSettingDMIPage : public CPropertyPage {
    DECLARE_DYNCREATE(CSettingDMIPage)

public:
    CSettingDMIPage();
    ~CSettingDMIPage() override;

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    std::string m_status;
    std::string m_description;
    std::string m_version;
    std::string m_note;
    CBitmapButton m_logo;
    UINT_PTR m_detectionTimer = 0;
};
