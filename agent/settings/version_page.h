// CSettingVersionPage: the settings console's page of the agent's version: the line built from
// the hardware interface library's file version and the program file's date, and the picture
// (bitmap 140) where the hidden control 1601 lies.
#pragma once

#include "framework/controls/controls.h"
#include "framework/dialogs/property_sheet.h"

inline constexpr UINT IDD_SETTING_VERSION = 107;
inline constexpr int IDC_VERSION_LINE = 1600;
inline constexpr int IDC_VERSION_PICTURE = 1601;
inline constexpr UINT IDB_VERSION_PICTURE = 140;
inline constexpr DWORD kVersionHelpContext = 71;

class CSettingVersionPage : public CPropertyPage {
    DECLARE_DYNCREATE(CSettingVersionPage)

public:
    CSettingVersionPage();
    ~CSettingVersionPage() override;

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CBitmapButton m_logo;
};
