// The sources whose items answer with one status each: the system temperature, CPUs 0..3,
// batteries 0..3 and PC Card slots 0..3.
#include <array>
#include <iterator>
#include <optional>

#include "agent/alerts/alert_channels.h"
#include "agent/alerts/alert_type.h"
#include "agent/monitor/hardware_fields.h"
#include "agent/monitor/hardware_interface.h"
#include "agent/monitor/main_frame.h"
#include "agent/monitor/poll_state.h"

namespace {

constexpr BYTE kStatusNormal = 2;  // CPUs, batteries and PC Card slots alike
constexpr BYTE kCpuStatusAbsent = 1;

// 1 and 2 are critical, every other value normal.
DWORD TemperatureAlertType(DWORD status) {
    return status == 1 || status == 2 ? kAlertTemperatureCritical : kAlertTemperatureNormal;
}

std::optional<DWORD> CpuAlertType(BYTE status) {
    switch (status) {
        case 2:
            return kAlertCpuNormal;
        case 3:
            return kAlertCpuCorrectableErrors;
        default:
            return std::nullopt;
    }
}

std::optional<DWORD> BatteryAlertType(BYTE status) {
    switch (status) {
        case 2:
            return kAlertBatteryNormal;
        case 3:
            return kAlertBatteryCapacityDegraded;
        case 4:
            return kAlertBatteryChargeFailure;
        case 5:
            return kAlertBatteryFailed;
        default:
            return std::nullopt;
    }
}

std::optional<DWORD> PcCardAlertType(BYTE status) {
    switch (status) {
        case 2:
            return kAlertPcCardTemperatureSafe;
        case 3:
            return kAlertPcCardTemperatureWarning;
        case 4:
            return kAlertPcCardTemperatureCritical;
        default:
            return std::nullopt;
    }
}

}  // namespace

void CMainFrame::ResetTemperatureState() {
    m_lastTemperatureStatus = 0;
    m_temperatureRead = FALSE;
}

void CMainFrame::ResetCpuStates() {
    for (BYTE& status : m_cpuStates) status = kStatusNormal;
}

void CMainFrame::ResetBatteryStates() {
    for (BYTE& status : m_batteryStates) status = kStatusNormal;
}

void CMainFrame::ResetPcCardStates() {
    for (BYTE& status : m_pcCardStates) status = kStatusNormal;
}

void CMainFrame::PollTemperature() {
    std::array<BYTE, kNhciTemperatureStatus.outputSize> answer{};
    if (HardwareRequest(kNhciTemperatureStatus, nullptr, answer.data()) != kNhciOk) return;
    const DWORD status = ReadDwordAt<0>(answer);
    const bool firstReading = !m_temperatureRead;
    m_temperatureRead = TRUE;
    if (!StoreIfChanged(m_lastTemperatureStatus, status)) return;
    const DWORD type = TemperatureAlertType(status);
    if (firstReading && type == kAlertTemperatureNormal) return;
    RaiseAlert(type, kChannelsAll, 0, 0, 0, 0);
}

void CMainFrame::PollCpus() {
    for (DWORD cpu = 0; cpu < std::size(m_cpuStates); ++cpu) {
        BYTE status = 0;
        if (HardwareRequest(kNhciCpuStatus, &cpu, &status) != kNhciOk) continue;
        // An absent CPU keeps the status it had.
        if (status == kCpuStatusAbsent) continue;
        if (!StoreIfChanged(m_cpuStates[cpu], status)) continue;
        if (const std::optional<DWORD> type = CpuAlertType(status))
            RaiseAlert(*type, kChannelsAll, cpu, cpu, 0, 0);
    }
}

void CMainFrame::PollBatteries() {
    for (DWORD battery = 0; battery < std::size(m_batteryStates); ++battery) {
        // A library that answers without writing the status reports normal.
        BYTE status = kStatusNormal;
        if (HardwareRequest(kNhciBatteryStatus, &battery, &status) != kNhciOk) continue;
        if (!StoreIfChanged(m_batteryStates[battery], status)) continue;
        if (const std::optional<DWORD> type = BatteryAlertType(status))
            RaiseAlert(*type, kChannelsAll, battery, battery, 0, 0);
    }
}

void CMainFrame::PollPcCards() {
    for (DWORD slot = 0; slot < std::size(m_pcCardStates); ++slot) {
        BYTE status = kStatusNormal;
        const DWORD result = HardwareRequest(kNhciPcCardThermalStatus, &slot, &status);
        // A slot without a card description still reports its temperature, with result 10.
        if (result != kNhciOk && result != kNhciPcCardAccepted) continue;
        if (!StoreIfChanged(m_pcCardStates[slot], status)) continue;
        if (const std::optional<DWORD> type = PcCardAlertType(status))
            RaiseAlert(*type, kChannelsAll, slot, slot, 0, 0);
    }
}
