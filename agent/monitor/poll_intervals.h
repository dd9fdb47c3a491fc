// The poll interval of each periodic source after its first tick, as the settings give it.
#pragma once

#include "platform/wintypes.h"

// The settings value and its default (minutes) for a source; false for a source without one.
bool PollIntervalValueOf(UINT source, const char** valueName, DWORD* defaultMinutes);

// The source's interval in minutes, read from the settings (1..800); the default when the read
// fails. 0 for a source without an interval.
DWORD ReadPollInterval(UINT source);
