#include "framework/dialogs/dialog.h"

#include <map>
#include <mutex>

#include "framework/core/win_app.h"
#include "platform/include/modules.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

// One brush per dialog colour for the life of the process.
HBRUSH DialogBrush(COLORREF color) {
    static std::mutex lock;
    static std::map<COLORREF, HBRUSH> brushes;
    std::lock_guard guard(lock);
    auto& brush = brushes[color];
    if (!brush) brush = CreateSolidBrush(color);
    return brush;
}

bool IsEditControl(HWND hwnd) {
    char cls[16];
    GetClassName(hwnd, cls, sizeof cls);
    return std::string(cls) == "Edit";
}

// Where the program's templates are: the application's instance, or the program's own module.
HINSTANCE ResourceInstance() {
    CWinApp* app = AfxGetApp();
    return app && app->m_hInstance ? app->m_hInstance : GetModuleHandle(nullptr);
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!control) Fail();
    return control;
}

void CDataExchange::Fail() {
    failed_ = true;
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        value = CWnd::FromHandle(control)->GetWindowText();
    else
        ::SetWindowText(control, value.c_str());
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        ::SetWindowText(control, std::to_string(value).c_str());
        return;
    }
    BOOL ok = FALSE;
    int read = static_cast<int>(::GetDlgItemInt(pDX->m_pDlgWnd->m_hWnd, nIDC, &ok, TRUE));
    if (!ok) {
        // The exchange stops with the focus on the field that is not a number.
        ::SetFocus(control);
        pDX->Fail();
        return;
    }
    value = read;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd) return;
    HWND control = pDX->PrepareCtrl(nIDC);
    if (control) rControl.SubclassWindow(control);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Check(CDataExchange* pDX, int nIDC, BOOL& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<BOOL>(::SendMessage(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

HWND CDialog::OwnerWindow() const {
    return m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    if (!dialog) return TRUE;
    RECT before{};
    ::GetWindowRect(hwnd, &before);
    BOOL focusFirst = dialog->OnInitDialog();
    RECT after{};
    ::GetWindowRect(hwnd, &after);
    auto style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    if (!(style & WS_CHILD) && !(style & WS_VISIBLE) && before.left == after.left &&
        before.top == after.top)
        dialog->CenterWindow();
    return focusFirst;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    HHOOK hook = HookCreation(this);
    HWND hwnd = CreateDialogParam(ResourceInstance(), MAKEINTRESOURCE(nIDTemplate), OwnerWindow(),
                                  DialogProc, 0);
    UnhookCreation(hook);
    return hwnd ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal() {
    HHOOK hook = HookCreation(this);
    INT_PTR result = DialogBoxParam(ResourceInstance(), MAKEINTRESOURCE(m_nIDTemplate),
                                    OwnerWindow(), DialogProc, 0);
    UnhookCreation(hook);
    return result;
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    // A modeless dialog takes its keys (Tab, Enter, Escape) from the application's loop.
    return m_hWnd && ::IsDialogMessage(m_hWnd, pMsg);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CWinApp* app = AfxGetApp();
    bool colored = message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC ||
                   message == WM_CTLCOLORBTN || message == WM_CTLCOLORMSGBOX;
    // A control that chooses its own colours has them; otherwise the program's dialog colours,
    // except on edit controls (a read-only one asks as static).
    if (colored) {
        CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        LRESULT brush = 0;
        if (child && child != this && child->OnChildNotify(message, wParam, lParam, &brush))
            return brush;
    }
    if (colored && app && app->m_dialogColors && !IsEditControl(reinterpret_cast<HWND>(lParam))) {
        auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, app->m_dialogTextColor);
        SetBkColor(dc, app->m_dialogBkColor);
        return reinterpret_cast<LRESULT>(DialogBrush(app->m_dialogBkColor));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
