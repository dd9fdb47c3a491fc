// printf-style formatting of the agent's texts: a string-table text, or a fixed format, filled
// with values. The formats are the agent's own, so the callers pass values of the types their
// conversions name ("%d" int, "%u" unsigned, "%lg" double, "%s" a C string).
#pragma once

#include <cstdio>
#include <string>

#include "agent/res/string_table.h"
#include "platform/include/wintypes.h"

template <class... Args>
std::string FormatText(const std::string& format, Args... args) {
    const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), args...);
    return text;
}

template <class... Args>
std::string FormatAppString(UINT id, Args... args) {
    return FormatText(LoadAppString(id), args...);
}
