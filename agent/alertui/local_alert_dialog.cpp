#include "agent/alertui/local_alert_dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "agent/alertui/app_string_format.h"
#include "agent/config/alert_settings.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/main_frame.h"
#include "agent/res/string_ids.h"
#include "framework/dialogs/print_dialog.h"
#include "platform/include/machine_time.h"
#include "platform/include/printing.h"
#include "platform/include/registry.h"
#include "platform/include/shell_execute.h"
#include "platform/include/system_info.h"

namespace {

// The flags of the print dialog the Print button shows.
constexpr DWORD kPrintDialogFlags =
    PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES;
// One inch, in hundredths of a millimetre.
constexpr int kPrintMargin = 2540;
constexpr const char* kWebAgentKeys[] = {"Software\\Norvel\\Norvel Web Snapin\\NrvDfwWebAgent",
                                         "Software\\Norvel\\Norvel Web Snapin\\NrvDmiWebMgmt"};

typedef DWORD(WINAPI* PowerStateFn)(BYTE slot, DWORD state);

// The modeless alert windows open on the user-interface thread, in the order they opened.
std::vector<CLocalAlertDlg*>& OpenModeless() {
    static std::vector<CLocalAlertDlg*> open;
    return open;
}

void Forget(CLocalAlertDlg* dialog) {
    auto& open = OpenModeless();
    open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
}

// The "URL" value of one web agent key, or an empty text.
std::string WebAgentUrl(const char* keyName) {
    char buffer[256] = {};
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD size = sizeof buffer - 1;
        DWORD type = 0;
        RegQueryValueEx(key, "URL", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
    }
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

// The port of an address "http://HOST:PORT/...", or the web agent's usual one.
std::string PortOf(const std::string& url) {
    const std::size_t hostAt = url.find("://");
    if (hostAt == std::string::npos) return kWebAgentDefaultPort;
    const std::string authority = url.substr(hostAt + 3, url.find('/', hostAt + 3) - hostAt - 3);
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos) return kWebAgentDefaultPort;
    const std::string port = authority.substr(colon + 1);
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") == std::string::npos;
    return digits ? port : kWebAgentDefaultPort;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLocalAlertDlg, CDialog)
ON_COMMAND(kAlertPrintButton, OnPrint)
ON_COMMAND(kAlertDiagnosticsButton, OnDiagnostics)
ON_WM_TIMER()
END_MESSAGE_MAP()

CLocalAlertDlg::CLocalAlertDlg(LPCSTR title, LPCSTR headerMessage, LPCSTR recommendedActions,
                               LPCSTR assetInformation, CWnd* pParent)
    : CDialog(kLocalAlertTemplate, pParent),
      m_headerMessage(headerMessage ? headerMessage : ""),
      m_assetInformation(assetInformation ? assetInformation : ""),
      m_recommendedActions(recommendedActions ? recommendedActions : ""),
      m_title(title ? title : ""),
      m_textFont(new CFont),
      m_notifyWindow(pParent) {
    StoreLastAlertTexts();
}

CLocalAlertDlg::~CLocalAlertDlg() {
    // A dialog whose window never came (or a modal one) still owns its font.
    delete m_textFont;
    m_textFont = nullptr;
}

void CLocalAlertDlg::StoreLastAlertTexts() {
    CAlertSettings settings;
    settings.Open();
    settings.WriteText(kAlertTitleValue, m_title);
    settings.WriteText(kAlertMessageValue, m_headerMessage);
    settings.WriteText(kAlertRecommendStepsValue, m_recommendedActions);
    settings.WriteText(kAlertAssetInfoValue, m_assetInformation);
}

BOOL CLocalAlertDlg::CreateModeless(DWORD kind, DWORD detail) {
    m_kind = kind;
    m_detail = detail;
    m_modeless = TRUE;
    OpenModeless().push_back(this);
    if (Create(kLocalAlertTemplate, nullptr)) return TRUE;
    // A window that came and went has deleted its object already; one that never came leaves
    // the object here, and it goes now, as its window would have taken it.
    auto& open = OpenModeless();
    if (std::find(open.begin(), open.end(), this) != open.end()) {
        Forget(this);
        delete this;
    }
    return FALSE;
}

std::size_t CLocalAlertDlg::OpenModelessCount() {
    return OpenModeless().size();
}

bool CLocalAlertDlg::IsUnguardedKind(DWORD kind) {
    switch (kind) {
        case kDialogDrive:
        case kDialogMemoryChange:
        case kDialogUltraAta:
        case kDialogBattery:
        case kDialogPcCardSafe:
        case kDialogPcCardWarning:
        case kDialogPcCardCritical:
            return true;
        default:
            return false;
    }
}

std::size_t CLocalAlertDlg::OpenUnguardedCount() {
    const auto& open = OpenModeless();
    return static_cast<std::size_t>(std::count_if(
        open.begin(), open.end(), [](CLocalAlertDlg* d) { return IsUnguardedKind(d->m_kind); }));
}

void CLocalAlertDlg::DestroyOpenModeless() {
    // Each destroyed window takes its object out of the list; an object whose window is gone
    // already goes by itself.
    auto& open = OpenModeless();
    while (!open.empty()) {
        CLocalAlertDlg* dialog = open.back();
        if (dialog->m_hWnd) dialog->DestroyWindow();
        if (!open.empty() && open.back() == dialog) {
            Forget(dialog);
            delete dialog;
        }
    }
}

int CLocalAlertDlg::CountLines(const std::string& text) {
    if (text.empty()) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

BOOL CLocalAlertDlg::IsWebAgentInstalled() {
    if (WebAgentUrl(kWebAgentKeys[0]).empty()) return FALSE;
    return WebAgentUrl(kWebAgentKeys[1]).empty() ? FALSE : TRUE;
}

std::string CLocalAlertDlg::PrintedText() const {
    return m_title + "\n\n" + m_headerMessage + "\n\n" + m_recommendedActions + "\n\n" +
           m_assetInformation;
}

void CLocalAlertDlg::ReplaceAssetInformation(const std::string& assetInformation) {
    m_assetInformation = assetInformation;
    SetDlgItemText(kAlertAssetControl, m_assetInformation.c_str());
    Invalidate(TRUE);
}

void CLocalAlertDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kAlertCardOffText, m_cardOffText);
    DDX_Control(pDX, kAlertCountdownText, m_countdownText);
    DDX_Text(pDX, kAlertHeaderControl, m_headerMessage);
    DDX_Text(pDX, kAlertAssetControl, m_assetInformation);
    DDX_Text(pDX, kAlertActionsControl, m_recommendedActions);
}

void CLocalAlertDlg::PostNcDestroy() {
    CDialog::PostNcDestroy();
    delete m_textFont;
    m_textFont = nullptr;
    if (m_modeless) {
        Forget(this);
        delete this;
    }
}

BOOL CLocalAlertDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CentreOnDesktop();
    if (m_kind == kDialogPcCardCritical) StartCountdown();
    SetWindowText(m_title.c_str());
    ApplyTextFont();
    if (m_kind == kDialogPcCardCritical)
        LayoutCountdown();
    else
        LayoutNormal();
    GetDlgItem(kAlertPrintButton)->EnableWindow(CHardwareProbe().HasDefaultPrinter());
    GetDlgItem(kAlertDiagnosticsButton)->EnableWindow(IsWebAgentInstalled());
    FitButtonToCaption(kAlertDiagnosticsButton);
    m_logoButton.AutoLoad(kAlertLogoButton, this);
    SetForegroundWindow();
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(SW_SHOWNORMAL);
    MessageBeep(MB_ICONEXCLAMATION);
    return TRUE;
}

void CLocalAlertDlg::CentreOnDesktop() {
    RECT r{};
    GetWindowRect(&r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow((GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
               h, FALSE);
}

void CLocalAlertDlg::SetCountdownCaption(DWORD remaining) {
    m_countdownText.SetWindowText(
        FormatAppString(IDS_PCCARD_POWER_COUNTDOWN, static_cast<int>(remaining)).c_str());
}

void CLocalAlertDlg::StartCountdown() {
    CWnd* bar = GetDlgItem(kAlertProgressBar);
    bar->EnableWindow(TRUE);
    bar->ShowWindow(SW_SHOW);
    SetCountdownCaption(kCardCountdownSeconds);
    m_countdownText.EnableWindow(TRUE);
    m_countdownText.ShowWindow(SW_SHOW);
    m_countdownStart = GetTickCount();
    m_countdownTimer = SetTimer(kCountdownTimerId, 1000);
    SendDlgItemMessage(kAlertProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, kCardCountdownSeconds));
}

void CLocalAlertDlg::ApplyTextFont() {
    LOGFONT logFont{};
    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    ::GetObject(dialogFont, sizeof logFont, &logFont);
    logFont.lfWeight = FW_NORMAL;
    m_textFont->CreateFontIndirect(&logFont);
    {
        CClientDC dc(this);
        HGDIOBJ previous = dc.SelectObject(m_textFont);
        TEXTMETRIC metrics{};
        dc.GetTextMetrics(&metrics);
        lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
        dc.SelectObject(previous);
    }
    for (int id : {kAlertHeaderControl, kAlertActionsControl, kAlertAssetControl})
        GetDlgItem(id)->SetFont(*m_textFont, TRUE);
}

RECT CLocalAlertDlg::ControlRect(int id) const {
    RECT r{};
    GetDlgItem(id)->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
}

void CLocalAlertDlg::MoveControl(int id, const RECT& r) {
    GetDlgItem(id)->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CLocalAlertDlg::LayoutNormal() {
    const RECT bar = ControlRect(kAlertProgressBar);
    const int reserved = 2 * lineHeight + (bar.bottom - bar.top);
    const int lines = CountLines(m_assetInformation);
    int growth = 0;
    if (lines == 0) {
        GetDlgItem(kAlertAssetControl)->ShowWindow(SW_HIDE);
    } else {
        growth = lines * lineHeight;
        RECT asset = ControlRect(kAlertAssetControl);
        asset.bottom += growth;
        MoveControl(kAlertAssetControl, asset);
        RECT logo = ControlRect(kAlertLogoButton);
        OffsetRect(&logo, 0, growth);
        MoveControl(kAlertLogoButton, logo);
    }
    RECT window{};
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.right - window.left,
               window.bottom - window.top + growth - reserved);
}

void CLocalAlertDlg::LayoutCountdown() {
    const int lines = CountLines(m_assetInformation);
    if (lines == 0) {
        GetDlgItem(kAlertAssetControl)->ShowWindow(SW_HIDE);
        return;
    }
    const int growth = lines * lineHeight;
    RECT asset = ControlRect(kAlertAssetControl);
    asset.bottom += growth;
    MoveControl(kAlertAssetControl, asset);
    RECT countdown = ControlRect(kAlertCountdownText);
    OffsetRect(&countdown, 0, growth + 5);
    MoveControl(kAlertCountdownText, countdown);
    RECT bar = ControlRect(kAlertProgressBar);
    const int barHeight = bar.bottom - bar.top;
    bar.top = countdown.top + 2 * lineHeight - 2;
    bar.bottom = bar.top + barHeight;
    MoveControl(kAlertProgressBar, bar);
    RECT logo = ControlRect(kAlertLogoButton);
    logo.top = bar.top;
    logo.bottom = bar.bottom;
    MoveControl(kAlertLogoButton, logo);
    RECT cardOff = ControlRect(kAlertCardOffText);
    cardOff.top = bar.top;
    cardOff.bottom = bar.top + 2 * lineHeight;
    MoveControl(kAlertCardOffText, cardOff);
    RECT window{};
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.right - window.left,
               window.bottom - window.top + growth);
}

void CLocalAlertDlg::FitButtonToCaption(int id) {
    CWnd* button = GetDlgItem(id);
    char caption[128] = {};
    button->GetWindowText(caption, sizeof caption);
    SIZE extent{};
    HDC dc = ::GetDC(button->m_hWnd);
    GetTextExtentPoint32(dc, caption, static_cast<int>(std::strlen(caption)), &extent);
    ::ReleaseDC(button->m_hWnd, dc);
    RECT client{};
    button->GetClientRect(&client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width > extent.cx) return;
    const int excess = extent.cx - width;
    RECT dialog{}, dialogClient{};
    GetWindowRect(&dialog);
    GetClientRect(&dialogClient);
    MoveWindow(dialog.left, dialog.top, dialog.right - dialog.left + excess,
               dialog.bottom - dialog.top);
    RECT at{};
    button->GetWindowRect(&at);
    button->MoveWindow(at.left - dialog.left - 3,
                       at.top - (dialog.bottom - (dialogClient.bottom - dialogClient.top)) + 3,
                       width + excess, height);
}

void CLocalAlertDlg::OnPrint() {
    CPrintDialog dialog(FALSE, kPrintDialogFlags, this);
    if (dialog.DoModal() != IDOK) return;
    HDC printer = dialog.CreatePrinterDC();
    if (!printer) return;
    RECT area{};
    GetPrintRect(printer, area, kPrintMargin);
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "";
    StartDoc(printer, &doc);
    StartPage(printer);
    const std::string text = PrintedText();
    DrawText(printer, text.c_str(), static_cast<int>(text.size()), &area,
             DT_WORDBREAK | DT_EXPANDTABS);
    EndPage(printer);
    EndDoc(printer);
    DeleteDC(printer);
}

void CLocalAlertDlg::GetPrintRect(HDC printer, RECT& rect, int margin) const {
    const auto dx = static_cast<unsigned>(GetDeviceCaps(printer, LOGPIXELSX));
    const auto dy = static_cast<unsigned>(GetDeviceCaps(printer, LOGPIXELSY));
    POINT offset{}, page{};
    Escape(printer, GETPRINTINGOFFSET, 0, nullptr, &offset);
    Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &page);
    const auto m = static_cast<unsigned>(margin);
    const int marginX = static_cast<int>(m * dx / 2540u);
    const int marginY = static_cast<int>(m * dy / 2540u);
    rect.left = marginX - offset.x;
    rect.top = marginY - offset.y;
    rect.right = std::min<LONG>(page.x - marginX - offset.x, GetDeviceCaps(printer, HORZRES));
    rect.bottom = std::min<LONG>(page.y - marginY - offset.y, GetDeviceCaps(printer, VERTRES));
    DPtoLP(printer, reinterpret_cast<LPPOINT>(&rect), 2);
}

std::string CLocalAlertDlg::DiagnosticsPageUrl() {
    return std::string("http://localhost:") + PortOf(WebAgentUrl(kWebAgentKeys[1])) +
           kDiagnosticsPagePath;
}

void CLocalAlertDlg::OnDiagnostics() {
    ShellExecute(m_hWnd, "open", DiagnosticsPageUrl().c_str(), nullptr, nullptr, SW_SHOW);
    OnOK();
}

void CLocalAlertDlg::OnTimer(UINT_PTR) {
    const DWORD elapsed = (GetTickCount() - m_countdownStart) / 1000;
    const DWORD remaining = elapsed < kCardCountdownSeconds ? kCardCountdownSeconds - elapsed : 0;
    SetCountdownCaption(remaining);
    SendDlgItemMessage(kAlertProgressBar, PBM_SETPOS,
                       std::min<DWORD>(elapsed, kCardCountdownSeconds));
    UpdateData(FALSE);
    if (elapsed >= kCardCountdownSeconds) {
        if (m_countdownTimer && KillTimer(m_countdownTimer)) m_countdownTimer = 0;
        GetDlgItem(kAlertProgressBar)->ShowWindow(SW_HIDE);
        const BOOL off = PowerDownCard(static_cast<BYTE>(m_detail & 0xFF));
        m_cardOffText.SetWindowText(
            LoadAppString(off ? IDS_PCCARD_POWERED_OFF : IDS_PCCARD_NOT_POWERED_OFF).c_str());
        m_cardOffText.EnableWindow(TRUE);
        m_cardOffText.ShowWindow(SW_SHOW);
        UpdateData(FALSE);
    }
    Default();
}

BOOL CLocalAlertDlg::PowerDownCard(BYTE slot) {
    HMODULE library = GetModuleHandle(kPcCardPowerLibrary);
    const bool loadedHere = library == nullptr;
    if (loadedHere) library = LoadLibrary(kPcCardPowerLibrary);
    if (!library) return FALSE;
    m_powerFunction = GetProcAddress(library, kPcCardPowerExport);
    BOOL off = FALSE;
    if (m_powerFunction)
        off = reinterpret_cast<PowerStateFn>(m_powerFunction)(slot, kPcCardPowerOff) == 0;
    if (loadedHere) FreeLibrary(library);
    return off;
}

void CLocalAlertDlg::CloseModeless() {
    if (m_kind == kDialogPcCardCritical) {
        PowerDownCard(static_cast<BYTE>(m_detail & 0xFF));
        if (m_countdownTimer && KillTimer(m_countdownTimer)) m_countdownTimer = 0;
    }
    if (m_notifyWindow) m_notifyWindow->SendMessage(WM_POPUP_CLOSED, m_kind, m_detail);
    DestroyWindow();
}

void CLocalAlertDlg::OnOK() {
    if (m_modeless)
        CloseModeless();
    else
        CDialog::OnOK();
}

void CLocalAlertDlg::OnCancel() {
    if (m_modeless)
        CloseModeless();
    else
        CDialog::OnCancel();
}
