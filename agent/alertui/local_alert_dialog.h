// CLocalAlertDlg: the window that tells the person at the machine about one hardware alert
// (template 101): title, header message, recommended actions and asset information. It prints
// them, opens the web agent's diagnostics page and, for a critical PC Card temperature, counts
// down 120 seconds and then powers the card down through NRVPCCRD.DLL.
//
// Two ways to show it:
//   - modeless, as the monitor window does for an alert: `new CLocalAlertDlg(...)`, then
//     CreateModeless(kind, detail). The object deletes itself when its window goes, and its
//     closing is reported to the parent with WM_POPUP_CLOSED (wParam kind, lParam detail).
//   - modal, for sample dialogs: a local CLocalAlertDlg and DoModal(); the caller owns the
//     object, no countdown runs and no WM_POPUP_CLOSED is sent.
// Either way the constructor stores the four texts as the newest alert's ("AlertTitle",
// "AlertMsg", "AlertRecommendSteps", "AlertAssetInfo").
#pragma once

#include <cstddef>
#include <string>

#include "framework/controls/controls.h"
#include "framework/dialogs/dialog.h"
#include "platform/include/modules.h"

inline constexpr UINT kLocalAlertTemplate = 101;
// The controls of template 101.
inline constexpr int kAlertHeaderControl = 1100;
inline constexpr int kAlertActionsControl = 1101;
inline constexpr int kAlertAssetControl = 1102;
inline constexpr int kAlertPrintButton = 1103;
inline constexpr int kAlertProgressBar = 1105;
inline constexpr int kAlertCountdownText = 1106;
inline constexpr int kAlertCardOffText = 1107;
inline constexpr int kAlertDiagnosticsButton = 1108;
inline constexpr int kAlertLogoButton = 300;

// The kind of a local alert window (wParam of WM_POPUP_CLOSED); the monitor window's guards
// are kept per kind.
enum AlertDialogKind : DWORD {
    kDialogDrive = 0,
    kDialogSystemTemperature = 1,
    kDialogEccMemory = 4,
    kDialogMonitorTemperature = 5,
    kDialogMonitorFailure = 6,
    kDialogMemoryChange = 7,
    kDialogCpu = 8,
    kDialogUltraAta = 9,
    kDialogBattery = 10,
    kDialogPcCardSafe = 11,
    kDialogPcCardWarning = 12,
    kDialogPcCardCritical = 13,  // runs the power-down countdown; detail's low byte is the slot
};

// The critical PC Card dialog's countdown.
inline constexpr DWORD kCardCountdownSeconds = 120;
inline constexpr UINT_PTR kCountdownTimerId = 20;
// The diagnostics page of the machine's own web agent, at the port its "URL" values name (2301
// when they name none).
inline constexpr const char* kDiagnosticsPagePath = "/DMIAGENT/ALRTDIAG.HTM";
inline constexpr const char* kWebAgentDefaultPort = "2301";
inline constexpr const char* kPcCardPowerLibrary = "NRVPCCRD.DLL";
inline constexpr const char* kPcCardPowerExport = "PCCardSetPowerState";
inline constexpr DWORD kPcCardPowerOff = 2;
// At most this many windows of the unguarded kinds are open at once.
inline constexpr std::size_t kMaxUnguardedAlertWindows = 64;

class CLocalAlertDlg : public CDialog {
public:
    // Null texts count as empty. `pParent` receives WM_POPUP_CLOSED; for a modal dialog it is
    // also the owner.
    CLocalAlertDlg(LPCSTR title, LPCSTR headerMessage, LPCSTR recommendedActions,
                   LPCSTR assetInformation, CWnd* pParent);
    ~CLocalAlertDlg() override;
    CLocalAlertDlg(const CLocalAlertDlg&) = delete;
    CLocalAlertDlg& operator=(const CLocalAlertDlg&) = delete;

    // Opens the window without a parent; nonzero on success. From then on the object belongs
    // to its window (allocate it with new). When it fails the object stays the caller's.
    BOOL CreateModeless(DWORD kind, DWORD detail);

    // The modeless alert windows open now, and how many of them are of an unguarded kind (drives,
    // memory configuration, Ultra ATA, batteries, PC Cards).
    static std::size_t OpenModelessCount();
    static std::size_t OpenUnguardedCount();
    static bool IsUnguardedKind(DWORD kind);
    // Destroys every modeless alert window still open (the agent is ending): no WM_POPUP_CLOSED
    // is sent and no card is powered down.
    static void DestroyOpenModeless();

    // Lines of a text: 0 when empty, else 1 + the number of line feeds.
    static int CountLines(const std::string& text);
    // TRUE when both web agent "URL" values are there and not empty.
    static BOOL IsWebAgentInstalled();
    // The diagnostics page on localhost, at the port of the web agent's DMI address.
    static std::string DiagnosticsPageUrl();

    // A newer asset information for the open window (the monitor failure window lists every
    // condition recorded for its monitor); repaints it.
    void ReplaceAssetInformation(const std::string& assetInformation);

    // The text a print puts on the page: title, header, actions, asset information, with an
    // empty line between each.
    std::string PrintedText() const;
    int LineHeight() const { return lineHeight; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnPrint();
    void OnDiagnostics();
    void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    void StoreLastAlertTexts();
    void CentreOnDesktop();
    void StartCountdown();
    void ApplyTextFont();
    void LayoutNormal();
    void LayoutCountdown();
    void FitButtonToCaption(int id);
    // The printable area of the page inside margins of `margin` hundredths of a millimetre.
    void GetPrintRect(HDC printer, RECT& rect, int margin) const;
    BOOL PowerDownCard(BYTE slot);
    void CloseModeless();
    void SetCountdownCaption(DWORD remaining);
    // Control `id`'s window rectangle in the dialog's client coordinates.
    RECT ControlRect(int id) const;
    void MoveControl(int id, const RECT& clientRect);

    CStatic m_cardOffText;
    CStatic m_countdownText;
    std::string m_headerMessage;
    std::string m_assetInformation;
    std::string m_recommendedActions;
    std::string m_title;
    CFont* m_textFont = nullptr;
    int lineHeight = 0;
    CBitmapButton m_logoButton;
    DWORD m_countdownStart = 0;
    UINT_PTR m_countdownTimer = 0;
    FARPROC m_powerFunction = nullptr;
    DWORD m_kind = 0;
    DWORD m_detail = 0;
    BOOL m_modeless = FALSE;
    CWnd* m_notifyWindow = nullptr;
};
