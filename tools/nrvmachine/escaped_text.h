// Writes a text on one line and keeps a terminal from reading it as commands: carriage return,
// line feed and tab as \r, \n and \t, every other control character (C0, DEL and, in UTF-8, C1)
// as \xHH or \u00HH.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace nrvtool {

enum class Backslash { kKept, kDoubled };

// `text` is UTF-8. With Backslash::kDoubled a backslash is written \\, so the escaped text reads
// back without doubt; names that are paths keep theirs.
inline std::string EscapeControls(std::string_view text, Backslash backslash = Backslash::kKept) {
    std::string out;
    out.reserve(text.size());
    char code[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\' && backslash == Backslash::kDoubled) {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(text[++i]));
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A text with its line breaks and backslashes escaped, for lines that are read back.
inline std::string EscapeLineBreaks(std::string_view text) {
    return EscapeControls(text, Backslash::kDoubled);
}

// A text in double quotes, with its quotes, backslashes and control characters escaped: a name
// or title shown inside a line can neither end its quotes nor forge a line.
inline std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : EscapeControls(text, Backslash::kDoubled)) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace nrvtool
