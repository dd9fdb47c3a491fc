// Dialogs of the framework: CDialog over the dialog manager (modal and modeless), and dialog
// data exchange between a dialog's controls and its members.
#pragma once

#include <string>

#include "framework/windows/wnd.h"
#include "platform/include/dialogs.h"

// One exchange of data: from the members to the controls, or back (with validation).
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control NIDC of the dialog; a missing control fails the exchange.
    HWND PrepareCtrl(int nIDC);
    // Marks the exchange failed (a value that does not validate, a missing control).
    void Fail();
    bool Failed() const { return failed_; }

private:
    bool failed_ = false;
};

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// Attaches RCONTROL to control NIDC the first time (subclassing it).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The selected line of list box NIDC (-1: none).
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// The check state of button NIDC (0 unchecked, 1 checked, 2 indeterminate).
void DDX_Check(CDataExchange* pDX, int nIDC, BOOL& value);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Modeless: the dialog window is made and shown if its template says so.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Modal: runs until EndDialog; IDOK, IDCANCEL or the value given, -1 when it could not open.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // After the controls are made: data goes to the controls; TRUE gives the first control the
    // focus. A pop-up that did not move here is centred afterwards, as the framework does.
    virtual BOOL OnInitDialog();
    // OK takes the data back (the dialog stays open when it does not validate) and ends the
    // dialog with IDOK; Cancel ends it with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerWindow() const;
};
