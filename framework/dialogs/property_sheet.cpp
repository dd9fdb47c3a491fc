#include "framework/dialogs/property_sheet.h"

#include <algorithm>
#include <utility>

#include "framework/core/win_app.h"
#include "platform/include/nrv/dialog_template_facts.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet's layout in dialog units of its font.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

constexpr DWORD kModelessStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The standard buttons, left to right.
struct StandardButton {
    int id;
    const char* caption;
};
constexpr StandardButton kButtons[] = {
    {IDOK, "OK"}, {IDCANCEL, "Cancelar"}, {ID_APPLY_NOW, "Aplicar"}, {IDHELP, "Ajuda"}};

int ToPixelsX(SIZE units, int dlu) {
    return MulDiv(dlu, units.cx, 4);
}
int ToPixelsY(SIZE units, int dlu) {
    return MulDiv(dlu, units.cy, 8);
}

}  // namespace

// --- CPropertyPage ---

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
    m_psp.nIDTemplate = nIDTemplate;
    if (nIDCaption) {
        m_psp.strTitle = AfxLoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

CPropertyPage::~CPropertyPage() {
    // A page that goes before its sheet leaves it (its window goes with the object).
    if (m_pSheet) m_pSheet->ForgetPage(this);
}

void CPropertyPage::SetModified(BOOL bChanged) {
    HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (sheet)
        ::SendMessage(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED,
                      reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply() {
    OnOK();
    SetModified(FALSE);
    return TRUE;
}

void CPropertyPage::OnReset() {
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::PreTranslateMessage(MSG*) {
    return FALSE;
}

// --- CPropertySheet ---

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
ON_COMMAND(IDHELP, OnHelpButton)
ON_COMMAND(ID_HELP, OnHelp)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_MESSAGE(PSM_SETCURSEL, OnSetCurSel)
ON_MESSAGE(PSM_CHANGED, OnChanged)
ON_MESSAGE(PSM_UNCHANGED, OnUnchanged)
ON_WM_CLOSE()
ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, OnTabSelChanging)
ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, OnTabSelChange)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(AfxLoadString(nIDCaption).c_str(), pParentWnd, iSelectPage) {}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd) {
    m_psh.strCaption = pszCaption ? pszCaption : "";
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::~CPropertySheet() {
    if (m_hWnd) DestroyWindow();
    for (CPropertyPage* page : m_pages) page->m_pSheet = nullptr;
    if (m_hFont) DeleteObject(m_hFont);
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage || GetPageIndex(pPage) >= 0) return;
    if (pPage->m_pSheet) pPage->m_pSheet->RemovePage(pPage);
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (m_hWnd) {
        std::string title = PageTitle(pPage);
        m_tabCtrl.InsertItem(GetPageCount() - 1, title.c_str());
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) {
    RemovePage(GetPageIndex(pPage));
}

void CPropertySheet::RemovePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return;
    CPropertyPage* page = m_pages[static_cast<std::size_t>(nPage)];
    if (nPage == m_nActive) m_nActive = -1;
    if (m_nActive > nPage) --m_nActive;
    m_pages.erase(m_pages.begin() + nPage);
    if (page->m_hWnd) {
        std::erase(m_changed, page->m_hWnd);
        page->DestroyWindow();
    }
    page->m_pSheet = nullptr;
    if (m_hWnd) {
        m_tabCtrl.DeleteItem(nPage);
        if (m_nActive < 0 && GetPageCount() > 0) ActivatePage(std::min(nPage, GetPageCount() - 1));
        UpdateApplyButton();
    }
}

void CPropertySheet::ForgetPage(CPropertyPage* pPage) {
    int index = GetPageIndex(pPage);
    if (index < 0) return;
    m_pages.erase(m_pages.begin() + index);
    if (pPage->m_hWnd) std::erase(m_changed, pPage->m_hWnd);
    if (m_nActive == index) m_nActive = -1;
    if (m_nActive > index) --m_nActive;
    if (m_tabCtrl.m_hWnd) m_tabCtrl.DeleteItem(index);
    pPage->m_pSheet = nullptr;
}

int CPropertySheet::GetPageCount() const {
    return static_cast<int>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    if (nPage < 0 || nPage >= GetPageCount()) return nullptr;
    return m_pages[static_cast<std::size_t>(nPage)];
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    if (!m_hWnd) return GetPage(static_cast<int>(m_psh.nStartPage));
    return GetPage(m_nActive);
}

int CPropertySheet::GetActiveIndex() const {
    if (!m_hWnd) return static_cast<int>(m_psh.nStartPage);
    return m_nActive;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
    return SetActivePage(GetPageIndex(pPage));
}

BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    if (nPage == m_nActive) return TRUE;
    CPropertyPage* active = GetPage(m_nActive);
    if (active && active->m_hWnd && !active->OnKillActive()) return FALSE;
    return ActivatePage(nPage);
}

void CPropertySheet::SetTitle(LPCTSTR lpszText) {
    m_psh.strCaption = lpszText ? lpszText : "";
    if (m_hWnd) SetWindowText(m_psh.strCaption.c_str());
}

std::string CPropertySheet::PageTitle(const CPropertyPage* pPage) const {
    if (pPage->m_psp.dwFlags & PSP_USETITLE) return pPage->m_psp.strTitle;
    nrv::DialogTemplateFacts facts;
    if (!nrv::GetDialogTemplateFacts(MAKEINTRESOURCE(pPage->m_psp.nIDTemplate), &facts)) return "";
    return facts.caption;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_psh.dwFlags |= PSH_MODELESS;
    m_bModeless = true;
    if (dwStyle == static_cast<DWORD>(-1)) dwStyle = kModelessStyle;
    HWND owner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    if (!CreateSheetWindow(owner, dwStyle, dwExStyle)) return FALSE;
    if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
    m_psh.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
    m_bModeless = false;
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!owner && AfxGetMainWnd()) owner = AfxGetMainWnd()->GetSafeHwnd();
    if (!CreateSheetWindow(owner, kModalStyle, 0)) return -1;
    m_disabledOwner = owner && ::IsWindowEnabled(owner) ? owner : nullptr;
    if (m_disabledOwner) ::EnableWindow(owner, FALSE);
    if (!m_bEnded) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
    }
    MSG msg{};
    while (m_hWnd && !m_bEnded) {
        if (!::GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the application's loop ends too
            break;
        }
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    EnableDisabledOwner();
    int result = m_bEnded ? m_nResult : IDCANCEL;
    if (m_hWnd) DestroyWindow();
    return result;
}

void CPropertySheet::EndDialog(int nEndID) {
    m_nResult = nEndID;
    m_bEnded = true;
    if (m_bModeless) {
        DestroyWindow();
    } else if (m_hWnd) {
        EnableDisabledOwner();  // before the sheet goes, so that its owner is active again
        ShowWindow(SW_HIDE);
    }
}

void CPropertySheet::EnableDisabledOwner() {
    if (HWND owner = std::exchange(m_disabledOwner, nullptr)) ::EnableWindow(owner, TRUE);
}

BOOL CPropertySheet::CreateSheetWindow(HWND hwndOwner, DWORD dwStyle, DWORD dwExStyle) {
    if (m_hWnd || m_pages.empty()) return FALSE;
    m_bEnded = false;
    m_nActive = -1;
    m_changed.clear();
    // The sheet takes its font from its first page and grows to hold its largest page.
    nrv::DialogTemplateFacts first;
    if (!nrv::GetDialogTemplateFacts(MAKEINTRESOURCE(m_pages.front()->m_psp.nIDTemplate), &first))
        return FALSE;
    m_pageSize = SIZE{0, 0};
    for (CPropertyPage* page : m_pages) {
        nrv::DialogTemplateFacts facts;
        if (!nrv::GetDialogTemplateFacts(MAKEINTRESOURCE(page->m_psp.nIDTemplate), &facts))
            return FALSE;
        m_pageSize.cx = std::max(m_pageSize.cx, facts.client.cx);
        m_pageSize.cy = std::max(m_pageSize.cy, facts.client.cy);
    }
    m_units = first.baseUnits;
    if (!m_hFont && first.fontPoints > 0)
        m_hFont = CreateFont(-MulDiv(first.fontPoints, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                             ANSI_CHARSET, 0, 0, 0, 0, first.fontFace.c_str());
    m_psh.hwndParent = hwndOwner;

    HHOOK hook = HookCreation(this);
    HWND hwnd = ::CreateWindowEx(
        dwExStyle, WC_DIALOG, m_psh.strCaption.c_str(), dwStyle & ~static_cast<DWORD>(WS_VISIBLE),
        0, 0, 0, 0, hwndOwner, nullptr, AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr, nullptr);
    UnhookCreation(hook);
    if (!hwnd) return FALSE;
    SetFont(m_hFont, FALSE);
    CreateSheetControls();
    SendMessage(WM_INITDIALOG, 0, 0);
    return m_hWnd ? TRUE : FALSE;
}

void CPropertySheet::CreateSheetControls() {
    // The tab control's panel holds the largest page; the buttons sit under it, to the right.
    RECT tab{0, 0, m_pageSize.cx, m_pageSize.cy};
    int marginX = ToPixelsX(m_units, kMargin), marginY = ToPixelsY(m_units, kMargin);
    m_tabCtrl.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, RECT{0, 0, 100, 100},
                     this, AFX_IDC_TAB_CONTROL);
    m_tabCtrl.SetFont(m_hFont, FALSE);
    // The tabs first: the height of their row is what the panel adds above the page (with no
    // tabs yet, Windows' tab control adds only its border, and every page would be cut short).
    for (int i = 0; i < GetPageCount(); ++i) {
        std::string title = PageTitle(GetPage(i));
        m_tabCtrl.InsertItem(i, title.c_str());
    }
    m_tabCtrl.AdjustRect(TRUE, &tab);
    OffsetRect(&tab, marginX - tab.left, marginY - tab.top);
    m_tabCtrl.MoveWindow(tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, FALSE);

    int width = ToPixelsX(m_units, kButtonWidth), height = ToPixelsY(m_units, kButtonHeight);
    int gap = ToPixelsX(m_units, kButtonGap);
    std::vector<StandardButton> shown;
    for (const StandardButton& b : kButtons) {
        if (b.id == ID_APPLY_NOW && (m_psh.dwFlags & PSH_NOAPPLYNOW)) continue;
        if (b.id == IDHELP && !(m_psh.dwFlags & PSH_HASHELP)) continue;
        shown.push_back(b);
    }
    // The row of buttons never hangs out of the sheet: a narrow page gets a wider panel.
    int row = static_cast<int>(shown.size()) * (width + gap) - gap;
    if (tab.right - tab.left < row) {
        tab.right = tab.left + row;
        m_tabCtrl.MoveWindow(tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, FALSE);
    }
    int top = tab.bottom + marginY;
    int x = tab.right - row;
    for (const StandardButton& b : shown) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                      (b.id == ID_APPLY_NOW ? WS_DISABLED : 0);
        HWND button = ::CreateWindowEx(0, "Button", b.caption, style, x, top, width, height, m_hWnd,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(b.id)),
                                       nullptr, nullptr);
        ::SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
        x += width + gap;
    }
    RECT client{0, 0, tab.right + marginX, top + height + marginY};
    RECT frame = client;
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)));
    SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPropertySheet::OnInitDialog() {
    int start = static_cast<int>(m_psh.nStartPage);
    if (start < 0 || start >= GetPageCount()) start = 0;
    ActivatePage(start);
    FocusActivePage(true);
    if (m_psh.dwFlags & PSH_MODELESS) {
        for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) {
            if (HWND button = ::GetDlgItem(m_hWnd, id)) {
                ::ShowWindow(button, SW_HIDE);
                ::EnableWindow(button, FALSE);
            }
        }
    }
    CenterWindow();
    return TRUE;
}

namespace {

// Whether the focus lies on a window of the sheet that is shown with all its parents up to the
// sheet (a control of a hidden page is not), and whether it lies in the sheet at all.
struct FocusPlace {
    bool inSheet = false;
    bool shown = true;
};
FocusPlace PlaceOfFocus(HWND sheet) {
    FocusPlace place;
    for (HWND up = ::GetFocus(); up; up = ::GetParent(up)) {
        if (up == sheet) {
            place.inSheet = true;
            return place;
        }
        if (!(GetWindowLongPtr(up, GWL_STYLE) & WS_VISIBLE)) place.shown = false;
    }
    return place;
}

}  // namespace

void CPropertySheet::FocusActivePage(bool opening) {
    FocusPlace place = PlaceOfFocus(m_hWnd);
    if (place.inSheet && place.shown) return;
    if (!opening && !place.inSheet && ::GetFocus()) return;  // another window has it
    CPropertyPage* page = GetActivePage();
    HWND first = page && page->m_hWnd ? ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE) : nullptr;
    ::SetFocus(first ? first : m_tabCtrl.m_hWnd);
}

BOOL CPropertySheet::CreatePageWindow(CPropertyPage* pPage) {
    pPage->m_bFirstSetActive = true;
    if (!pPage->Create(pPage->m_psp.nIDTemplate, this)) return FALSE;
    // A page is a part of the sheet: no caption or frame of its own, and the sheet's keyboard
    // moves through its controls.
    auto style = static_cast<DWORD>(GetWindowLongPtr(pPage->m_hWnd, GWL_STYLE));
    style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_POPUP | WS_BORDER |
                                 DS_MODALFRAME | WS_VISIBLE);
    SetWindowLongPtr(pPage->m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style | WS_CHILD));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtr(pPage->m_hWnd, GWL_EXSTYLE));
    SetWindowLongPtr(pPage->m_hWnd, GWL_EXSTYLE,
                     static_cast<LONG_PTR>(exStyle | WS_EX_CONTROLPARENT));
    RECT display{};
    m_tabCtrl.GetWindowRect(&display);
    ScreenToClient(&display);
    m_tabCtrl.AdjustRect(FALSE, &display);
    // Right after the tab control: its controls come next in the keyboard's order.
    ::SetWindowPos(pPage->m_hWnd, m_tabCtrl.m_hWnd, display.left, display.top,
                   display.right - display.left, display.bottom - display.top,
                   SWP_FRAMECHANGED | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CPropertySheet::ActivatePage(int nPage) {
    CPropertyPage* page = GetPage(nPage);
    if (!page) return FALSE;
    if (!page->m_hWnd && !CreatePageWindow(page)) {
        m_tabCtrl.SetCurSel(m_nActive);
        return FALSE;
    }
    if (!page->OnSetActive()) {
        m_tabCtrl.SetCurSel(m_nActive);
        return FALSE;
    }
    CPropertyPage* previous = GetPage(m_nActive);
    m_nActive = nPage;
    m_tabCtrl.SetCurSel(nPage);
    page->ShowWindow(SW_SHOW);
    if (previous && previous != page && previous->m_hWnd) previous->ShowWindow(SW_HIDE);
    FocusActivePage(false);
    return TRUE;
}

BOOL CPropertySheet::ApplyPages() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page->m_hWnd) continue;
        if (!page->OnApply()) {
            if (i != m_nActive) ActivatePage(i);
            return FALSE;
        }
    }
    m_changed.clear();
    UpdateApplyButton();
    return TRUE;
}

void CPropertySheet::UpdateApplyButton() {
    if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW))
        ::EnableWindow(apply, m_changed.empty() ? FALSE : TRUE);
}

void CPropertySheet::OnOK() {
    CPropertyPage* active = GetActivePage();
    if (active && active->m_hWnd && !active->OnKillActive()) return;
    if (!ApplyPages()) return;
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd && !page->OnQueryCancel()) return;
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd) page->OnReset();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyNow() {
    CPropertyPage* active = GetActivePage();
    if (active && active->m_hWnd && !active->OnKillActive()) return;
    ApplyPages();
}

void CPropertySheet::OnHelpButton() {
    SendMessage(WM_COMMAND, ID_HELP, 0);
}

void CPropertySheet::OnHelp() {
    SendMessage(WM_COMMANDHELP, 0, 0);
}

LRESULT CPropertySheet::OnCommandHelp(WPARAM wParam, LPARAM lParam) {
    CPropertyPage* active = GetActivePage();
    if (!active || !active->m_hWnd) return 0;
    return active->SendMessage(WM_COMMANDHELP, wParam, lParam);
}

LRESULT CPropertySheet::OnSetCurSel(WPARAM wParam, LPARAM) {
    return SetActivePage(static_cast<int>(wParam));
}

LRESULT CPropertySheet::OnChanged(WPARAM wParam, LPARAM) {
    auto page = reinterpret_cast<HWND>(wParam);
    if (page && std::find(m_changed.begin(), m_changed.end(), page) == m_changed.end())
        m_changed.push_back(page);
    UpdateApplyButton();
    return 0;
}

LRESULT CPropertySheet::OnUnchanged(WPARAM wParam, LPARAM) {
    std::erase(m_changed, reinterpret_cast<HWND>(wParam));
    UpdateApplyButton();
    return 0;
}

void CPropertySheet::OnClose() {
    CPropertySheet::OnCancel();
}

void CPropertySheet::OnTabSelChanging(NMHDR*, LRESULT* pResult) {
    CPropertyPage* active = GetPage(m_nActive);
    *pResult = active && active->m_hWnd && !active->OnKillActive() ? TRUE : FALSE;
}

void CPropertySheet::OnTabSelChange(NMHDR*, LRESULT*) {
    ActivatePage(m_tabCtrl.GetCurSel());
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd) return FALSE;
    // Ctrl+Tab goes to the next page, Ctrl+Shift+Tab to the one before, as a click on its tab.
    bool inSheet = false;
    for (HWND hwnd = pMsg->hwnd; hwnd && !inSheet; hwnd = ::GetParent(hwnd))
        inSheet = hwnd == m_hWnd;
    if (inSheet && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB &&
        GetKeyState(VK_CONTROL) < 0 && GetPageCount() > 1) {
        int step = GetKeyState(VK_SHIFT) < 0 ? GetPageCount() - 1 : 1;
        SetActivePage((GetActiveIndex() + step) % GetPageCount());
        return TRUE;
    }
    return ::IsDialogMessage(m_hWnd, pMsg);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog();
    if (message == WM_NCDESTROY) {
        // The pages' windows went with the sheet's; a new window of the sheet makes them again.
        m_nActive = -1;
        m_changed.clear();
        m_bEnded = true;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
