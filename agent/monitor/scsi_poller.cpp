// The SCSI drive source: failure prediction and drive status of every device on every bus of
// every controller, with a state byte per address in each of two tables.
#include <array>
#include <cstring>
#include <new>

#include "agent/alerts/alert_channels.h"
#include "agent/alerts/alert_detail.h"
#include "agent/alerts/alert_locator.h"
#include "agent/alerts/alert_type.h"
#include "agent/app/allocation_failure.h"
#include "agent/monitor/hardware_fields.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/main_frame.h"
#include "agent/monitor/poll_state.h"
#include "platform/include/user_messages.h"

namespace {

constexpr BYTE kScsiStatusNormal = 2;
constexpr BYTE kScsiStatusFailurePredicted = 8;

constexpr DWORD kTargetsPerBus = 16;
constexpr DWORD kLunsPerTarget = 8;
constexpr std::size_t kStatesPerBus = kTargetsPerBus * kLunsPerTarget;

constexpr std::size_t kStatusOffset = 0;
constexpr std::size_t kLetterMaskOffset = 77;

// Failure prediction leaves the SNMP agent out; a status change goes to SNMP and the event log.
constexpr AlertChannels kPredictionChannels = kChannelLocal | kChannelBroadcast | kChannelEventLog;
constexpr AlertChannels kStatusChannels = kChannelSnmp | kChannelEventLog;

// The process ends with this code when the tables cannot be made.
constexpr int kAllocationFailureExitCode = 1;

constexpr std::size_t StateSlot(DWORD bus, DWORD target, DWORD lun) {
    return (bus * kTargetsPerBus + target) * kLunsPerTarget + lun;
}

// A table with one entry per controller, every state byte normal. Takes back what it made
// before it passes an allocation failure on.
ScsiControllerStates* NewStateTable(const BYTE* busCounts, DWORD controllerCount) {
    auto* table = new ScsiControllerStates[controllerCount]();
    try {
        for (DWORD c = 0; c < controllerCount; ++c) {
            const std::size_t size = busCounts[c] * kStatesPerBus;
            table[c].states = new BYTE[size];
            table[c].busCount = busCounts[c];
            std::memset(table[c].states, kScsiStatusNormal, size);
        }
    } catch (const std::bad_alloc&) {
        for (DWORD c = 0; c < controllerCount; ++c) delete[] table[c].states;
        delete[] table;
        throw;
    }
    return table;
}

struct ScsiAddress {
    DWORD controller;
    DWORD bus;
    DWORD target;
    DWORD lun;
};

// One address: nothing when no device answers there or its record cannot be read.
void PollScsiDevice(CMainFrame& frame, const ScsiAddress& at) {
    const BYTE address[4] = {static_cast<BYTE>(at.controller), static_cast<BYTE>(at.bus),
                             static_cast<BYTE>(at.target), static_cast<BYTE>(at.lun)};
    std::array<BYTE, kNhciScsiDevicePresent.outputSize> present{};
    if (HardwareRequest(kNhciScsiDevicePresent, address, present.data()) != kNhciOk ||
        ReadDwordAt<0>(present) == 0)
        return;
    std::array<BYTE, kNhciScsiRecord.outputSize> record{};
    if (HardwareRequest(kNhciScsiRecord, address, record.data()) != kNhciOk) return;

    const BYTE fresh = ReadByteAt<kStatusOffset>(record);
    const DWORD locator =
        MakeScsiDriveLocator(at.target, at.lun, ReadDwordAt<kLetterMaskOffset>(record));
    const DWORD extra = MakeScsiDriveExtra(at.bus, at.controller);
    const std::size_t slot = StateSlot(at.bus, at.target, at.lun);

    // Only the two prediction states enter the prediction table.
    if ((fresh == kScsiStatusNormal || fresh == kScsiStatusFailurePredicted) &&
        StoreIfChanged(frame.m_scsiPredictionTable[at.controller].states[slot], fresh)) {
        const DWORD type =
            fresh == kScsiStatusNormal ? kAlertDriveNormal : kAlertDriveFailurePredicted;
        frame.RaiseAlert(type, kPredictionChannels, locator, locator, kSubKindScsiDrive, extra);
    }
    if (StoreIfChanged(frame.m_scsiStatusTable[at.controller].states[slot], fresh)) {
        frame.RaiseAlert(kAlertScsiStatusChanged, kStatusChannels, locator,
                         MakeScsiStatusSnmpValue(at.target, at.bus, at.controller, fresh), fresh,
                         extra);
    }
}

}  // namespace

BOOL CMainFrame::ResetScsiTables() {
    FreeScsiTables();
    // Counted before anything is allocated, so the walk itself cannot fail for want of memory.
    BYTE busCounts[kMaxScsiControllers] = {};
    DWORD controllerCount = 0;
    while (controllerCount < kMaxScsiControllers) {
        const BYTE input = static_cast<BYTE>(controllerCount);
        BYTE busCount = 0;
        if (HardwareRequest(kNhciScsiBusCount, &input, &busCount) != kNhciOk) break;
        busCounts[controllerCount++] = busCount;
    }
    m_scsiControllerCount = static_cast<BYTE>(controllerCount);
    if (controllerCount == 0) return TRUE;
    try {
        m_scsiPredictionTable = NewStateTable(busCounts, controllerCount);
        m_scsiStatusTable = NewStateTable(busCounts, controllerCount);
    } catch (const std::bad_alloc& failure) {
        FreeScsiTables();
        m_scsiControllerCount = 0;
        ShowAllocationFailure(failure);
        PostQuitMessage(kAllocationFailureExitCode);
        return FALSE;
    }
    return TRUE;
}

void CMainFrame::PollScsiDrives() {
    if (m_scsiPredictionTable == nullptr || m_scsiStatusTable == nullptr) return;
    for (DWORD controller = 0; controller < m_scsiControllerCount; ++controller) {
        for (DWORD bus = 0; bus < m_scsiPredictionTable[controller].busCount; ++bus) {
            for (DWORD target = 0; target < kTargetsPerBus; ++target) {
                for (DWORD lun = 0; lun < kLunsPerTarget; ++lun)
                    PollScsiDevice(*this, {controller, bus, target, lun});
            }
        }
    }
}
