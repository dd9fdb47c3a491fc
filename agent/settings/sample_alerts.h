// The sample alerts of the alert settings page: for each alert type it lists, the title and
// message of its local alert window and asset information of fixed sample devices, so that the
// user sees the window before any such alert happens.
#pragma once

#include <optional>
#include <string>

#include "platform/include/wintypes.h"

struct SampleAlertTexts {
    std::string title;  // "Demo - " and the type's notification title
    std::string message;
    std::string assetInfo;  // empty for the system temperature type
};

// The sample of the type listed under `titleId` (strings 5100 to 5114); none for another id.
std::optional<SampleAlertTexts> ComposeSampleAlert(UINT titleId);
