// Property sheets: a window of tabbed pages with OK, Cancel, Apply and Help, modal or modeless.
// Each page is a dialog over a child template of the program's resources, made the first time
// it is shown; the sheet tells the pages when they become active or inactive and when to apply.
#pragma once

#include <string>
#include <vector>

#include "framework/controls/controls.h"
#include "framework/dialogs/dialog.h"

// The sheet's header flags (m_psh.dwFlags).
#define PSH_DEFAULT 0x00000000
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
// The page's header flags (m_psp.dwFlags).
#define PSP_DEFAULT 0x00000000
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020

// Messages a page sends to its sheet (its parent window).
#define PSM_SETCURSEL (WM_USER + 101)  // wParam: page index, lParam: 0
#define PSM_CHANGED (WM_USER + 104)    // wParam: the page's window
#define PSM_UNCHANGED (WM_USER + 109)  // wParam: the page's window
// The framework's command-help message: the sheet passes it to the active page, whose answer
// (nonzero: handled) it returns.
#define WM_COMMANDHELP 0x0365
// The sheet's own controls.
#define IDHELP 9
#define ID_APPLY_NOW 0x3021
#define AFX_IDC_TAB_CONTROL 0x3020
// The framework's help command (what the Help button sends to the sheet).
#define ID_HELP 0xE146

class CPropertySheet;

// What the sheet knows of a page: its template, caption and flags.
struct PropertyPageHeader {
    DWORD dwSize = sizeof(PropertyPageHeader);
    DWORD dwFlags = PSP_DEFAULT;
    UINT nIDTemplate = 0;
    std::string strTitle;  // the tab's caption when PSP_USETITLE; else the template's caption
};

// What the sheet is: flags, caption, owner and the page shown first.
struct PropertySheetHeader {
    DWORD dwSize = sizeof(PropertySheetHeader);
    DWORD dwFlags = PSH_DEFAULT;
    HWND hwndParent = nullptr;
    std::string strCaption;
    UINT nStartPage = 0;
};

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    // NIDCAPTION, when nonzero, is a string of the program's table that replaces the template's
    // caption on the tab.
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    // A page that goes while still in a sheet is taken out of it.
    ~CPropertyPage() override;

    PropertyPageHeader m_psp;

    // Enables the sheet's Apply button while any page is modified; FALSE takes this page back.
    void SetModified(BOOL bChanged = TRUE);

    // The page becomes the active one (it is shown after this returns TRUE; FALSE keeps the
    // page that was active). The base puts the members into the controls, except the first
    // time, when OnInitDialog already did.
    virtual BOOL OnSetActive();
    // The page stops being the active one: FALSE keeps it (the base takes the data back from
    // the controls and refuses when it does not validate).
    virtual BOOL OnKillActive();
    // The Apply button, or OK, for every page whose window was made: FALSE keeps the sheet open
    // on this page. The base runs OnOK and clears the page's modified state.
    virtual BOOL OnApply();
    // Cancel, for every page whose window was made. The base runs OnCancel.
    virtual void OnReset();
    // Whether Cancel may close the sheet.
    virtual BOOL OnQueryCancel();
    // The page's part of OK and Cancel; neither ends anything (the sheet does).
    void OnOK() override;
    void OnCancel() override;

    // Keys go to the sheet, which moves the focus across its pages and buttons.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CPropertySheet* GetSheet() const { return m_pSheet; }

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bFirstSetActive = true;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    PropertySheetHeader m_psh;

    // Pages are the caller's (often members of a derived sheet); the sheet never deletes one. A
    // page is in one sheet at a time.
    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(const CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Switches pages as a click on the tab does: the active page's OnKillActive may refuse,
    // and so may the new page's OnSetActive.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCTSTR lpszText);
    CTabCtrl* GetTabControl() { return &m_tabCtrl; }

    // Modeless: the sheet window is made and shown (PSH_MODELESS is set). dwStyle -1 is the
    // default for a modeless sheet: a visible pop-up with caption and system menu. No parent
    // means no owner window.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1),
                        DWORD dwExStyle = 0);
    // Modal: runs until OK or Cancel; IDOK, IDCANCEL, or -1 when the sheet could not open.
    virtual INT_PTR DoModal();
    // Ends a modal sheet's loop, or destroys a modeless sheet's window.
    void EndDialog(int nEndID);

    // Makes the tabs and the start page. When PSH_MODELESS is set in m_psh.dwFlags at this
    // time, OK, Cancel, Apply and Help are hidden and disabled (a modeless sheet's owner gives
    // its own way out); a derived sheet may clear the flag around this call to keep them.
    virtual BOOL OnInitDialog();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The standard buttons: OK applies every made page (a refusal keeps the sheet open on that
    // page) and ends the sheet with IDOK; Cancel resets them and ends it with IDCANCEL; Apply
    // applies them and disables itself; Help sends ID_HELP to the sheet.
    void OnOK();
    void OnCancel();
    void OnApplyNow();
    // The Help button: ID_HELP to the sheet; ID_HELP: WM_COMMANDHELP to the sheet itself.
    void OnHelpButton();
    void OnHelp();
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCurSel(WPARAM wParam, LPARAM lParam);
    LRESULT OnChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnUnchanged(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnTabSelChanging(NMHDR* pNotifyStruct, LRESULT* pResult);
    void OnTabSelChange(NMHDR* pNotifyStruct, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // A page object going away: out of the list, its window left to the object.
    friend class CPropertyPage;
    void ForgetPage(CPropertyPage* pPage);
    BOOL CreateSheetWindow(HWND hwndOwner, DWORD dwStyle, DWORD dwExStyle);
    void CreateSheetControls();
    BOOL CreatePageWindow(CPropertyPage* pPage);
    // Makes the page's window when needed and shows it, if its OnSetActive agrees.
    BOOL ActivatePage(int nPage);
    // When the focus is on no shown window of the sheet (a control of a page now hidden, or,
    // OPENING, anywhere), it goes to the first tab stop of the page shown, or to the tabs.
    void FocusActivePage(bool opening);
    // A modal sheet's owner takes input again.
    void EnableDisabledOwner();
    std::string PageTitle(const CPropertyPage* pPage) const;
    // Every made page's OnApply, in page order; the first that refuses is activated and the
    // result is FALSE.
    BOOL ApplyPages();
    void UpdateApplyButton();

    std::vector<CPropertyPage*> m_pages;
    std::vector<HWND> m_changed;  // pages that told PSM_CHANGED and not yet PSM_UNCHANGED
    CTabCtrl m_tabCtrl;
    CWnd* m_pParentWnd = nullptr;
    HFONT m_hFont = nullptr;
    SIZE m_pageSize{};  // the largest page, in pixels
    SIZE m_units{};     // the base units of the sheet's font
    int m_nActive = -1;
    bool m_bModeless = false;
    bool m_bEnded = false;
    HWND m_disabledOwner = nullptr;  // the owner a modal loop disabled
    int m_nResult = 0;
};
