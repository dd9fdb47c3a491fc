// CSettingDMIPage: the settings console's page of the DMI service layer: whether one runs and
// has the maker's extensions, its description and version. The detection can take seconds, so
// it starts half a second after the page first opens, once per page window, and runs on a thread
// of its own: the agent's thread goes on with its messages and alerts meanwhile, and the page
// shows the answers when the detection posts kDmiDetected back.
#pragma once

#include <memory>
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
// The detection's thread to the page: its answers are in.
inline constexpr UINT kDmiDetected = WM_APP + 0x101;

// What the detection found, filled by its thread before it posts kDmiDetected.
struct DmiDetectionTexts {
    std::string status, description, version;
};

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
    LRESULT OnDmiDetected(WPARAM wParam, LPARAM lParam);
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    std::string m_status;
    std::string m_description;
    std::string m_version;
    std::string m_note;
    CBitmapButton m_logo;
    UINT_PTR m_detectionTimer = 0;
    // Shared with the detection's thread, which may outlive the page.
    std::shared_ptr<DmiDetectionTexts> m_detected;
};
