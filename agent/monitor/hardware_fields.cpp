#include "agent/monitor/hardware_fields.h"

std::string TrimTrailingWhitespace(std::string text) {
    std::size_t end = text.size();
    while (end > 0) {
        char c = text[end - 1];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') break;
        --end;
    }
    text.resize(end);
    return text;
}
