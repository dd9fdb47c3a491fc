#include "agent/alertui/default_steps.h"

#include "agent/alertui/app_string_format.h"

std::string BuildDefaultSteps(UINT firstId, UINT lastId) {
    std::string text = LoadAppString(firstId);
    const bool numbered = lastId > firstId + 1;
    for (UINT id = firstId + 1; id <= lastId; ++id) {
        if (numbered) text += FormatText("%d) ", static_cast<int>(id - firstId));
        text += LoadAppString(id);
    }
    return text;
}
