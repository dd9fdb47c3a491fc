// CTrapDestDlg: the dialog that asks for one trap destination (a host name or address), for
// adding one or changing one.
#pragma once

#include <string>

#include "framework/dialogs/dialog.h"

inline constexpr UINT IDD_TRAP_DESTINATION = 108;
inline constexpr int IDC_TRAP_DESTINATION = 1700;

class CTrapDestDlg : public CDialog {
public:
    CTrapDestDlg(const std::string& title, const std::string& destination, CWnd* pParent);
    ~CTrapDestDlg() override;

    // After OK: the text as the user left it (also empty).
    std::string m_destination;
    std::string m_title;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
