// CAboutAlertDlg: the about box (dialog template 100), shown modally by the application's about
// command. Control 1000 tells the agent's version text, the hardware library's version and the
// date of the agent's program file.
#pragma once

#include <string>

#include "framework/dialogs/dialog.h"

inline constexpr UINT kAboutTemplate = 100;
inline constexpr int kAboutVersionControl = 1000;
// The framework's about command.
inline constexpr UINT kAppAboutCommand = 57664;

class CAboutAlertDlg : public CDialog {
public:
    explicit CAboutAlertDlg(CWnd* pParent = nullptr) : CDialog(kAboutTemplate, pParent) {}
    BOOL OnInitDialog() override;
};

// The text of control 1000: string 5400; "  %d.%02d," of the hardware library's version when it
// answers; "  %d-%d-%d" (month, day, year) of the last write of the agent's program file in the
// system directory (NT) or the Windows directory (95/98) when it opens.
std::string AboutVersionText();
