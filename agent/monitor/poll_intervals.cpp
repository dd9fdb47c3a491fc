#include "agent/monitor/poll_intervals.h"

namespace {

struct PollInterval {
    UINT source;
    const char* valueName;
    DWORD defaultMinutes;
};

constexpr PollInterval kIntervals[] = {
    {2, "CPUThermalPollFreq", 1}, {1, "DrivePollFreq", 120},  {4, "DrivePollFreq", 120},
    {7, "MonitorPollFreq", 30},   {9, "CPUCRCPollFreq", 30},  {10, "BatteryPollFreq", 10},
    {11, "PCCardPollFreq", 1},
};

}  // namespace

bool PollIntervalValueOf(UINT source, const char** valueName, DWORD* defaultMinutes) {
    for (const auto& interval : kIntervals) {
        if (interval.source == source) {
            *valueName = interval.valueName;
            *defaultMinutes = interval.defaultMinutes;
            return true;
        }
    }
    return false;
}

DWORD ReadPollInterval(UINT source) {
    const char* valueName = nullptr;
    DWORD minutes = 0;
    if (!PollIntervalValueOf(source, &valueName, &minutes)) return 0;
    return minutes;
}
