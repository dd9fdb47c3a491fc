// CMainFrame::OnLocalAlert: the monitor window's answer to "NRVALERT ALERT". When the user's
// mask lets the alert through, and no window of its guarded kind and item is open, it composes
// the texts from the string table, the user's custom actions and a fresh device record, and
// opens a modeless CLocalAlertDlg.
#include <new>

#include "agent/alerts/alert_catalogue.h"
#include "agent/alerts/alert_detail.h"
#include "agent/alerts/alert_locator.h"
#include "agent/alerts/alert_type.h"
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

// One alert as its window's rule reads it.
struct AlertContext {
    DWORD type;
    const AlertDetail& detail;
    DWORD locator;    // the locator's low 32 bits
    DWORD guardWord;  // the guard word of the window's kind, with this alert's bits taken
};

// Where an alert's window stands among the open ones: the bits it takes in the guard word of its
// kind, and the item it reports when it closes.
struct Placement {
    DWORD bits;
    DWORD item;
};

// How one alert type opens its window: the kind of window, whether one window per kind and item
// is open at a time (guarded) or one per alert up to a bound, its placement, and what fills the
// asset texts from a fresh device record (false: no window opens).
struct AlertWindowRule {
    AlertType type;
    DWORD kind;
    bool guarded;
    Placement (*place)(DWORD locator);
    bool (*compose)(const AlertContext& alert, LocalAlertTexts& texts);
};

Placement Unplaced(DWORD) {
    return {0, 0};
}

Placement AtLocator(DWORD locator) {
    return {0, locator};
}

Placement MonitorLane(DWORD locator) {
    const DWORD monitor = locator >> 16;
    return {1u << LaneShift(monitor), monitor};
}

Placement MonitorConditionLane(DWORD locator) {
    const DWORD monitor = locator >> 16;
    return {(locator & 0xFFFF) << LaneShift(monitor), monitor};
}

// A bit per item (ECC sockets, CPUs), which the window reports as its item.
Placement ItemBit(DWORD item) {
    const DWORD bit = 1u << (item % 32);
    return {bit, bit};
}

bool BlockTextsOnly(const AlertContext&, LocalAlertTexts&) {
    return true;
}

bool ComposeDrive(const AlertContext& alert, LocalAlertTexts& texts) {
    std::string letters;
    if (alert.type == kAlertDriveFailurePredicted && alert.detail.subKind == kSubKindScsiDrive) {
        CScsiDriveInfo drive;
        drive.Query(PackedScsiAddressOf(alert.detail));
        letters = drive.GetDriveLetters();
        texts.assetInformation = FormatScsiDriveInfo(drive);
    } else {
        CIdeDriveInfo drive;
        drive.Query(DriveIndexOf(alert.locator));
        letters = drive.GetDriveLetters();
        texts.assetInformation = FormatIdeDriveInfo(drive);
    }
    texts.headerMessage = FormatText(texts.headerMessage, letters.c_str());
    return true;
}

bool ComposeMemoryModule(const AlertContext& alert, LocalAlertTexts& texts) {
    const WORD socket = static_cast<WORD>(alert.locator & 0xFFFF);
    CMemoryModuleInfo module;
    if (socket != kUnknownMemorySocket) module.Query(static_cast<BYTE>(socket));
    texts.assetInformation = FormatMemoryModuleInfo(module, socket);
    return true;
}

bool ComposeMonitorTemperature(const AlertContext& alert, LocalAlertTexts& texts) {
    CMonitorInfo record;
    record.Query(static_cast<BYTE>(alert.locator >> 16));
    texts.assetInformation = FormatMonitorInfo(record, 1);
    return true;
}

// Every condition recorded for the monitor so far, not only the new one.
bool ComposeMonitorFailure(const AlertContext& alert, LocalAlertTexts& texts) {
    const DWORD monitor = alert.locator >> 16;
    CMonitorInfo record;
    record.Query(static_cast<BYTE>(monitor));
    texts.assetInformation =
        FormatMonitorInfo(record, (alert.guardWord >> LaneShift(monitor)) & 0xFF);
    return true;
}

bool ComposeMemoryChange(const AlertContext&, LocalAlertTexts& texts) {
    texts.assetInformation = FormatMemoryChange();
    return true;
}

bool ComposeProcessor(const AlertContext& alert, LocalAlertTexts& texts) {
    CProcessorInfo cpu;
    cpu.Query(alert.locator);
    texts.assetInformation = FormatProcessorInfo(cpu);
    return true;
}

bool ComposeBattery(const AlertContext& alert, LocalAlertTexts& texts) {
    CBatteryInfo battery;
    battery.Query(alert.locator);
    texts.assetInformation =
        FormatBatteryInfo(battery, alert.type == kAlertBatteryCapacityDegraded);
    return true;
}

// A slot back to safe needs only the slot to exist; its card may be gone.
bool ComposePcCardSlot(const AlertContext& alert, LocalAlertTexts& texts) {
    CPcCardInfo card;
    if (card.Query(alert.locator) == kPcCardNoSuchSlot) return false;
    texts.assetInformation = FormatAppString(IDS_PCCARD_SLOT, static_cast<int>(alert.locator));
    return true;
}

bool ComposePcCard(const AlertContext& alert, LocalAlertTexts& texts) {
    CPcCardInfo card;
    if (card.Query(alert.locator) != 0) return false;
    texts.assetInformation = FormatPcCardInfo(card);
    return true;
}

// The alert types that open a window; the others reach every other channel only.
const AlertWindowRule kAlertWindowRules[] = {
    {kAlertDriveFailurePredicted, kDialogDrive, false, Unplaced, ComposeDrive},
    {kAlertTemperatureCritical, kDialogSystemTemperature, true,
     [](DWORD) {
         return Placement{1, 0};
     },
     BlockTextsOnly},
    {kAlertEccExcessiveErrors, kDialogEccMemory, true,
     [](DWORD locator) { return ItemBit(locator & 0xFFFF); }, ComposeMemoryModule},
    {kAlertMonitorThermalFault, kDialogMonitorTemperature, true, MonitorLane,
     ComposeMonitorTemperature},
    {kAlertMonitorHardwareFailure, kDialogMonitorFailure, true, MonitorConditionLane,
     ComposeMonitorFailure},
    {kAlertMemoryConfigurationChanged, kDialogMemoryChange, false, Unplaced, ComposeMemoryChange},
    {kAlertCpuCorrectableErrors, kDialogCpu, true, ItemBit, ComposeProcessor},
    {kAlertUltraAtaCrcErrors, kDialogUltraAta, false, Unplaced, ComposeDrive},
    {kAlertBatteryCapacityDegraded, kDialogBattery, false, AtLocator, ComposeBattery},
    {kAlertBatteryChargeFailure, kDialogBattery, false, AtLocator, ComposeBattery},
    {kAlertBatteryFailed, kDialogBattery, false, AtLocator, ComposeBattery},
    {kAlertPcCardTemperatureSafe, kDialogPcCardSafe, false, AtLocator, ComposePcCardSlot},
    {kAlertPcCardTemperatureWarning, kDialogPcCardWarning, false, AtLocator, ComposePcCard},
    {kAlertPcCardTemperatureCritical, kDialogPcCardCritical, false, AtLocator, ComposePcCard},
};

const AlertWindowRule* FindAlertWindowRule(DWORD type) {
    for (const AlertWindowRule& rule : kAlertWindowRules)
        if (rule.type == type) return &rule;
    return nullptr;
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
    const AlertWindowRule* rule = FindAlertWindowRule(type);
    if (!rule) return 0;
    const Placement placement = rule->place(LocatorBits(detail->locator));
    DWORD guardWord = 0;
    if (rule->guarded) {
        DWORD& word = PopupGuard(rule->kind);
        if (!TakeGuard(word, placement.bits)) return 0;
        guardWord = word;
    } else if (CLocalAlertDlg::OpenUnguardedCount() >= kMaxUnguardedAlertWindows) {
        // Windows of the unguarded kinds open one per alert, up to a bound: a storm of alerts
        // still reaches every other channel but opens no further window until one closes.
        return 0;
    }
    AlertWindowOpener opener(*this, settings);
    LocalAlertTexts texts = opener.Block(alert);
    if (!rule->compose({type, *detail, LocatorBits(detail->locator), guardWord}, texts)) return 0;
    if (rule->kind == kDialogMonitorFailure) {
        // The window open for this monitor lists the new condition too.
        const DWORD monitor = placement.item;
        if (auto* open =
                static_cast<CLocalAlertDlg*>(monitor < 8 ? m_ownedPopups[monitor] : nullptr)) {
            open->ReplaceAssetInformation(texts.assetInformation);
            return 0;
        }
        CLocalAlertDlg* dialog = opener.Open(texts, rule->kind, monitor);
        if (dialog && monitor < 8) m_ownedPopups[monitor] = dialog;
        return 0;
    }
    opener.Open(texts, rule->kind, placement.item);
    return 0;
}
