// The IDE drive source: failure prediction and Ultra ATA CRC errors of drives 0..7.
#include <array>
#include <iterator>
#include <optional>

#include "agent/alerts/alert_channels.h"
#include "agent/alerts/alert_detail.h"
#include "agent/alerts/alert_locator.h"
#include "agent/alerts/alert_type.h"
#include "agent/monitor/hardware_fields.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/main_frame.h"
#include "agent/monitor/poll_state.h"

namespace {

constexpr DWORD kIdeStatusNormal = 2;

// Fields of the IDE record.
constexpr std::size_t kPresentOffset = 0;
constexpr std::size_t kLetterMaskOffset = 21;
constexpr std::size_t kMonitoredOffset = 25;
constexpr std::size_t kStatusOffset = 29;

std::optional<DWORD> IdeAlertType(DWORD status) {
    switch (status) {
        case 2: return kAlertDriveNormal;
        case 3: return kAlertDriveFailurePredicted;
        case 4: return kAlertUltraAtaCrcErrors;
        default: return std::nullopt;
    }
}

}  // namespace

void CMainFrame::ResetIdeStates() {
    for (DWORD& status : m_ideStates) status = kIdeStatusNormal;
}

void CMainFrame::PollIdeDrives() {
    // Drives 0..7, one stored status each.
    for (DWORD drive = 0; drive < std::size(m_ideStates); ++drive) {
        std::array<BYTE, kNhciIdeRecord.outputSize> record{};
        if (HardwareRequest(kNhciIdeRecord, &drive, record.data()) != kNhciOk) continue;
        // Drives that are absent or not watched (CD-ROMs among them) say nothing.
        if (ReadDwordAt<kPresentOffset>(record) == 0 || ReadDwordAt<kMonitoredOffset>(record) == 0)
            continue;
        const DWORD status = ReadDwordAt<kStatusOffset>(record);
        if (!StoreIfChanged(m_ideStates[drive], status)) continue;
        const std::optional<DWORD> type = IdeAlertType(status);
        if (!type) continue;
        const DWORD locator = MakeIdeDriveLocator(drive, ReadDwordAt<kLetterMaskOffset>(record));
        RaiseAlert(*type, kChannelsAll, locator, locator, kSubKindIdeDrive, 0);
    }
}
