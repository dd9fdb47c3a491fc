// Writes a text on one line: carriage return, line feed, tab and backslash as \r, \n, \t and \\.
#pragma once

#include <string>
#include <string_view>

namespace nrvtool {

inline std::string EscapeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace nrvtool
