// AlertChannels: the bit set, chosen by the raising poller, of the ways an alert travels. The
// DMI event is sent for every alert whatever the channels.
#pragma once

#include "platform/include/wintypes.h"

typedef DWORD AlertChannels;

inline constexpr AlertChannels kChannelLocal = 1;      // "NRVALERT ALERT" sent with the detail
inline constexpr AlertChannels kChannelBroadcast = 2;  // "HARDWARE ALERT" posted with the locator
inline constexpr AlertChannels kChannelSnmp = 4;       // the SNMP agent extension is told
inline constexpr AlertChannels kChannelEventLog = 8;   // Windows NT only
inline constexpr AlertChannels kChannelsAll =
    kChannelLocal | kChannelBroadcast | kChannelSnmp | kChannelEventLog;
