// The poll interval of each periodic source after its first tick, as the settings give it.
#pragma once

#include "agent/config/alert_settings.h"
#include "platform/include/wintypes.h"

// The settings value that holds a source's interval, or null for a source without one.
const PollFrequency* PollFrequencyOf(UINT source);

// The source's interval in minutes, read from the settings (1..800); the default when the read
// fails. 0 for a source without an interval.
DWORD ReadPollInterval(UINT source);
