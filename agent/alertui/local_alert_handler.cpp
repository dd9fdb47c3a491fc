// CMainFrame::OnLocalAlert: the monitor window's answer to "NRVALERT ALERT". When the user's
// mask lets the alert through, and no window of its guarded kind and item is open, it composes
// the texts from the string table, the user's custom actions and a fresh device record, and
// opens a modeless CLocalAlertDlg.
#include <new>

#include "agent/alerts/alert_catalogue.h"
#include "agent/alerts/alert_detail.h"
#include "agent/alerts/alert_locator.h"
#include "agent/alertui/alert_composition.h"
#include "agent/alertui/app_string_format.h"
#include "agent/alertui/asset_formatting.h"
#include "agent/alertui/local_alert_dialog.h"
#include "agent/alertui/memory_change_formatting.h"
#include "agent/app/allocation_failure.h"
#include "agent/monitor/main_frame.h"
#include "agent/res/string_ids.h"

namespace {

// The PC Card query's answer for a slot that does not exist.
constexpr DWORD kPcCardNoSuchSlot = 1;

// Lane m of a word of four 8-bit lanes (monitors m and m + 4 share one).
constexpr DWORD LaneShift(DWORD monitor) {
    return 8 * (monitor % 4);
}

// Opens one alert window; when no window opens, the guard its opening set is released as its
// closing would release it. The texts are complete here; `kind` and `detail` as the window
// reports them when it closes.
class AlertWindowOpener {
public:
    AlertWindowOpener(CMainFrame& frame, CAlertSettings& settings)
        : frame_(frame), settings_(settings) {}

    LocalAlertTexts Block(const LocalAlertInfo& alert) {
        return ComposeBlockTexts(settings_, alert.customTextValue, alert.firstStepId,
                                 alert.lastStepId);
    }

    // The new window, or null when none opened.
    CLocalAlertDlg* Open(const LocalAlertTexts& texts, DWORD kind, DWORD detail) {
        CLocalAlertDlg* dialog = nullptr;
        try {
            dialog = new CLocalAlertDlg(texts.title.c_str(), texts.headerMessage.c_str(),
                                        texts.recommendedActions.c_str(),
                                        texts.assetInformation.c_str(), &frame_);
        } catch (const std::bad_alloc& failure) {
            ShowAllocationFailure(failure);
            frame_.OnPopupClosed(kind, detail);
            return nullptr;
        }
        if (!dialog->CreateModeless(kind, detail)) {
            // The dialog is gone with its window; no closing will be reported.
            frame_.OnPopupClosed(kind, detail);
            return nullptr;
        }
        return dialog;
    }

private:
    CMainFrame& frame_;
    CAlertSettings& settings_;
};

// The guard test: false when the word holds one of `bits` already; otherwise sets them.
bool TakeGuard(DWORD& word, DWORD bits) {
    if (word & bits) return false;
    word |= bits;
    return true;
}

}  // namespace

LRESULT CMainFrame::OnLocalAlert(WPARAM wParam, LPARAM lParam) {
    // Only this process's own dispatch carries a detail that can be read.
    const AlertDetail* detail = DispatchingAlertDetail();
    if (detail == nullptr || reinterpret_cast<LPARAM>(detail) != lParam) return 0;
    const auto type = static_cast<DWORD>(wParam);

    CAlertSettings settings;
    settings.Open();
    LocalAlertMask mask = 0;
    settings.ReadLocalAlertMask(mask);
    if (!IsLocalAlertEnabled(mask, type, detail->subKind)) return 0;
    const LocalAlertInfo& alert = *FindLocalAlert(type, detail->subKind);
    const DWORD locator = LocatorBits(detail->locator);
    AlertWindowOpener opener(*this, settings);

    // Windows of the unguarded kinds open one per alert, up to a bound: a storm of alerts
    // still reaches every other channel but opens no further window until one closes.
    const auto unguardedFull = [] {
        return CLocalAlertDlg::OpenUnguardedCount() >= kMaxUnguardedAlertWindows;
    };

    switch (type) {
        case 1:
        case 16: {
            if (unguardedFull()) return 0;
            LocalAlertTexts texts = opener.Block(alert);
            std::string letters;
            if (type == 1 && detail->subKind == kSubKindScsiDrive) {
                CScsiDriveInfo drive;
                drive.Query(PackedScsiAddressOf(*detail));
                letters = drive.GetDriveLetters();
                texts.assetInformation = FormatScsiDriveInfo(drive);
            } else {
                CIdeDriveInfo drive;
                drive.Query(DriveIndexOf(locator));
                letters = drive.GetDriveLetters();
                texts.assetInformation = FormatIdeDriveInfo(drive);
            }
            texts.headerMessage = FormatText(texts.headerMessage, letters.c_str());
            opener.Open(texts, type == 1 ? kDialogDrive : kDialogUltraAta, 0);
            break;
        }
        case 3: {
            if (!TakeGuard(m_popupState[0], 1)) return 0;
            opener.Open(opener.Block(alert), kDialogSystemTemperature, 0);
            break;
        }
        case 8: {
            const WORD socket = static_cast<WORD>(locator & 0xFFFF);
            const DWORD bit = 1u << (socket % 32);
            if (!TakeGuard(m_popupState[3], bit)) return 0;
            CMemoryModuleInfo module;
            if (socket != kUnknownMemorySocket) module.Query(static_cast<BYTE>(socket));
            LocalAlertTexts texts = opener.Block(alert);
            texts.assetInformation = FormatMemoryModuleInfo(module, socket);
            opener.Open(texts, kDialogEccMemory, bit);
            break;
        }
        case 10: {
            const DWORD monitor = locator >> 16;
            if (!TakeGuard(m_popupState[4], 1u << LaneShift(monitor))) return 0;
            CMonitorInfo record;
            record.Query(static_cast<BYTE>(monitor));
            LocalAlertTexts texts = opener.Block(alert);
            texts.assetInformation = FormatMonitorInfo(record, 1);
            opener.Open(texts, kDialogMonitorTemperature, monitor);
            break;
        }
        case 11: {
            const DWORD monitor = locator >> 16;
            const DWORD condition = locator & 0xFFFF;
            if (!TakeGuard(m_popupState[5], condition << LaneShift(monitor))) return 0;
            CMonitorInfo record;
            record.Query(static_cast<BYTE>(monitor));
            LocalAlertTexts texts = opener.Block(alert);
            texts.assetInformation =
                FormatMonitorInfo(record, (m_popupState[5] >> LaneShift(monitor)) & 0xFF);
            // The window open for this monitor lists the new condition too.
            auto* open =
                static_cast<CLocalAlertDlg*>(monitor < 8 ? m_ownedPopups[monitor] : nullptr);
            if (open) {
                open->ReplaceAssetInformation(texts.assetInformation);
                break;
            }
            CLocalAlertDlg* dialog = opener.Open(texts, kDialogMonitorFailure, monitor);
            if (dialog && monitor < 8) m_ownedPopups[monitor] = dialog;
            break;
        }
        case 12: {
            if (unguardedFull()) return 0;
            LocalAlertTexts texts = opener.Block(alert);
            texts.assetInformation = FormatMemoryChange();
            opener.Open(texts, kDialogMemoryChange, 0);
            break;
        }
        case 15: {
            const DWORD bit = 1u << (locator % 32);
            if (!TakeGuard(m_popupState[7], bit)) return 0;
            CProcessorInfo cpu;
            cpu.Query(locator);
            LocalAlertTexts texts = opener.Block(alert);
            texts.assetInformation = FormatProcessorInfo(cpu);
            opener.Open(texts, kDialogCpu, bit);
            break;
        }
        case 18:
        case 19:
        case 20: {
            if (unguardedFull()) return 0;
            CBatteryInfo battery;
            battery.Query(locator);
            LocalAlertTexts texts = opener.Block(alert);
            texts.assetInformation = FormatBatteryInfo(battery, type == 18);
            opener.Open(texts, kDialogBattery, locator);
            break;
        }
        case 21:
        case 22:
        case 23: {
            if (unguardedFull()) return 0;
            CPcCardInfo card;
            const DWORD answer = card.Query(locator);
            LocalAlertTexts texts = opener.Block(alert);
            if (type == 21) {
                if (answer == kPcCardNoSuchSlot) return 0;
                texts.assetInformation =
                    FormatAppString(IDS_PCCARD_SLOT, static_cast<int>(locator));
            } else {
                if (answer != 0) return 0;
                texts.assetInformation = FormatPcCardInfo(card);
            }
            opener.Open(texts,
                        type == 21   ? kDialogPcCardSafe
                        : type == 22 ? kDialogPcCardWarning
                                     : kDialogPcCardCritical,
                        locator);
            break;
        }
        default:
            break;
    }
    return 0;
}
