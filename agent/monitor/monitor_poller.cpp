// The monitor source: six reported conditions (temperature and five hardware conditions) of
// monitors 0..7.
#include <array>
#include <iterator>
#include <type_traits>

#include "agent/alerts/alert_channels.h"
#include "agent/alerts/alert_locator.h"
#include "agent/alerts/alert_type.h"
#include "agent/monitor/hardware_fields.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/main_frame.h"
#include "agent/monitor/poll_state.h"

namespace {

constexpr std::size_t kPresentOffset = 128;

constexpr BYTE kConditionNormal = 1;
constexpr BYTE kConditionFault = 2;

// A condition: its code in the alert's locator and its byte in the monitor record.
struct MonitorCondition {
    DWORD code;
    std::size_t offset;
};

// In the order they are examined, which is the order of m_monitorStates.
constexpr MonitorCondition kConditions[] = {
    {1, 471},  // temperature
    {2, 469},  {4, 470}, {8, 467}, {16, 468}, {32, 472},
};
constexpr DWORD kTemperatureCondition = 1;
static_assert([] {
    for (const MonitorCondition& condition : kConditions)
        if (condition.offset >= kNhciMonitorRecord.outputSize) return false;
    return true;
}());

DWORD MonitorAlertType(DWORD conditionCode, BYTE value) {
    if (value == kConditionNormal) return kAlertMonitorNormal;
    return conditionCode == kTemperatureCondition ? kAlertMonitorThermalFault
                                                  : kAlertMonitorHardwareFailure;
}

}  // namespace

void CMainFrame::ResetMonitorStates() {
    for (auto& condition : m_monitorStates) {
        for (BYTE& state : condition) state = kConditionNormal;
    }
}

void CMainFrame::PollMonitors() {
    static_assert(std::size(kConditions) == std::extent_v<decltype(m_monitorStates), 0>);
    for (DWORD monitor = 0; monitor < std::extent_v<decltype(m_monitorStates), 1>; ++monitor) {
        const BYTE input = static_cast<BYTE>(monitor);
        std::array<BYTE, kNhciMonitorRecord.outputSize> record{};
        if (HardwareRequest(kNhciMonitorRecord, &input, record.data()) != kNhciOk) continue;
        if (ReadDwordAt<kPresentOffset>(record) == 0) continue;
        for (std::size_t index = 0; index < std::size(kConditions); ++index) {
            const MonitorCondition& condition = kConditions[index];
            const BYTE value = record[condition.offset];
            // Not reported (0) and values the agent does not know are not stored.
            if (value != kConditionNormal && value != kConditionFault) continue;
            if (!StoreIfChanged(m_monitorStates[index][monitor], value)) continue;
            const DWORD locator = MakeMonitorLocator(monitor, condition.code);
            RaiseAlert(MonitorAlertType(condition.code, value), kChannelsAll, locator, monitor, 0,
                       0);
        }
    }
}
