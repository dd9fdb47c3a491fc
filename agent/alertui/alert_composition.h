// The texts of a local alert window, composed from the string table, the user's custom
// recommended actions and a fresh record of the item that raised the alert.
#pragma once

#include <string>

#include "agent/alerts/alert_detail.h"
#include "agent/config/alert_settings.h"
#include "platform/include/wintypes.h"

struct LocalAlertTexts {
    std::string title;
    std::string headerMessage;
    std::string recommendedActions;
    std::string assetInformation;
};

// The user's text stored under `valueName` when there is one and it is not empty; otherwise the
// block's default steps (BuildDefaultSteps).
std::string ComposeRecommendedSteps(CAlertSettings& settings, LPCSTR valueName, UINT firstId,
                                    UINT lastId);
std::string ComposeRecommendedSteps(LPCSTR valueName, UINT firstId, UINT lastId);

// Title, header and recommended actions of the alert block whose recommended actions run from
// `firstStepId` to `lastStepId` under `valueName`; each block holds its title two strings before
// its actions heading and its explanation just before it. The asset information stays empty.
LocalAlertTexts ComposeBlockTexts(CAlertSettings& settings, LPCSTR valueName, UINT firstStepId,
                                  UINT lastStepId);
