#include "agent/alertui/alert_composition.h"

#include "agent/alertui/app_string_format.h"

std::string ComposeRecommendedSteps(CAlertSettings& settings, LPCSTR valueName, UINT firstId,
                                    UINT lastId) {
    std::string custom;
    if (settings.ReadText(valueName, custom) == kSettingsOk && !custom.empty()) return custom;
    std::string steps = LoadAppString(firstId);
    const bool numbered = lastId - firstId > 1;
    for (UINT id = firstId + 1; id <= lastId; ++id) {
        if (numbered) steps += FormatText("%d) ", static_cast<int>(id - firstId));
        steps += LoadAppString(id);
    }
    return steps;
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
