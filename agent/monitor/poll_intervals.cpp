#include "agent/monitor/poll_intervals.h"

namespace {

struct SourceInterval {
    UINT source;
    const PollFrequency* frequency;
};

constexpr SourceInterval kIntervals[] = {
    {2, &kCpuThermalPollFreq}, {1, &kDrivePollFreq},  {4, &kDrivePollFreq},
    {7, &kMonitorPollFreq},    {9, &kCpuCrcPollFreq}, {10, &kBatteryPollFreq},
    {11, &kPcCardPollFreq},
};

}  // namespace

const PollFrequency* PollFrequencyOf(UINT source) {
    for (const auto& interval : kIntervals)
        if (interval.source == source) return interval.frequency;
    return nullptr;
}

DWORD ReadPollInterval(UINT source) {
    const PollFrequency* frequency = PollFrequencyOf(source);
    if (!frequency) return 0;
    CAlertSettings settings;
    settings.Open();
    DWORD minutes = frequency->defaultMinutes;
    settings.ReadPollFreq(*frequency, &minutes);
    return minutes;
}
