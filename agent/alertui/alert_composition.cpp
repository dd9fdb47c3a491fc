#include "agent/alertui/alert_composition.h"

#include "agent/alertui/app_string_format.h"
#include "agent/alertui/default_steps.h"

std::string ComposeRecommendedSteps(CAlertSettings& settings, LPCSTR valueName, UINT firstId,
                                    UINT lastId) {
    std::string custom;
    if (settings.ReadText(valueName, custom) == kSettingsOk && !custom.empty()) return custom;
    return BuildDefaultSteps(firstId, lastId);
}

std::string ComposeRecommendedSteps(LPCSTR valueName, UINT firstId, UINT lastId) {
    CAlertSettings settings;
    settings.Open();
    return ComposeRecommendedSteps(settings, valueName, firstId, lastId);
}

LocalAlertTexts ComposeBlockTexts(CAlertSettings& settings, LPCSTR valueName, UINT firstStepId,
                                  UINT lastStepId) {
    LocalAlertTexts texts;
    texts.title = LoadAppString(firstStepId - 2);
    texts.headerMessage = LoadAppString(firstStepId - 1);
    texts.recommendedActions =
        ComposeRecommendedSteps(settings, valueName, firstStepId, lastStepId);
    return texts;
}
