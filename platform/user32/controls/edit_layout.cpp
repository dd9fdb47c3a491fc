/*
 * Splits a string into lines kept as pairs of offsets, without copying characters, and converts
 * between offsets and pixels. LayOutEditText cuts the text at its line ends and, when wrapping,
 * hands each piece to WrapHardLine; EditLineOf and EditOffsetAt then search the resulting lines.
 * Wrapping and hit-testing both measure through EditTextWidth, so they agree only while the same
 * font stays selected in the context.
 */
#include "platform/user32/controls/edit_layout.h"

#include <algorithm>

#include "platform/include/wingdi.h"

namespace nrv {
namespace {

constexpr int kTabChars = 8;

// Wraps text[start, stop) (one line between line ends) into LINES, as DrawText wraps with
// DT_WORDBREAK | DT_EDITCONTROL: at the last blank that fits, else inside the word.
void WrapHardLine(HDC dc, const std::string& t, std::size_t start, std::size_t stop, int width,
                  std::vector<EditLine>& lines) {
    // An empty line still gets an entry, so two line ends in a row show a blank line; the loop
    // below would add nothing for it.
    if (start == stop) {
        lines.push_back(EditLine{start, stop});
        return;
    }
    while (start < stop) {
        std::size_t end = start, lastBreak = std::string::npos;
        while (end < stop) {
            // The end > start test takes at least one character however small the width, so each
            // pass moves on and the loop ends.
            if (end > start && EditTextWidth(dc, t, start, end + 1) > width) break;
            if (t[end] == ' ') lastBreak = end;
            ++end;
        }
        if (end < stop && lastBreak != std::string::npos && lastBreak > start) end = lastBreak;
        lines.push_back(EditLine{start, end});
        start = end;
        while (start < stop && t[start] == ' ') ++start;
    }
}

}  // namespace

int EditTextWidth(HDC dc, const std::string& text, std::size_t from, std::size_t to) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int tab = kTabChars * tm.tmAveCharWidth, x = 0;
    std::size_t run = from;
    auto flush = [&](std::size_t end) {
        SIZE size{};
        if (end > run)
            GetTextExtentPoint32(dc, text.data() + run, static_cast<int>(end - run), &size);
        x += size.cx;
    };
    for (std::size_t i = from; i < to && i < text.size(); ++i) {
        if (text[i] != '\t' || tab <= 0) continue;
        flush(i);
        // A tab moves on even from exactly on a stop: with stops every 40 pixels, x 39 goes to 40
        // and x 40 to 80.
        x = (x / tab + 1) * tab;
        run = i + 1;
    }
    flush(std::min(to, text.size()));
    return x;
}

std::vector<EditLine> LayOutEditText(HDC dc, const std::string& text, int width, bool wrap) {
    std::vector<EditLine> lines;
    std::size_t start = 0;
    // Runs one past the last character, so what follows the last line end becomes a line even when
    // empty; an empty text gives one empty line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        if (wrap)
            WrapHardLine(dc, text, start, i, width, lines);
        else
            lines.push_back(EditLine{start, i});
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

std::size_t EditLineOf(const std::vector<EditLine>& lines, std::size_t at) {
    std::size_t line = 0;
    while (line + 1 < lines.size() && lines[line + 1].start <= at) ++line;
    return line;
}

std::size_t EditOffsetAt(HDC dc, const std::string& text, const EditLine& line, int x) {
    std::size_t best = line.start;
    int previous = 0;
    for (std::size_t i = line.start + 1; i <= line.end; ++i) {
        int w = EditTextWidth(dc, text, line.start, i);
        // With boundaries at 10 and 17 the limit is (10 + 17 + 1) / 2 = 14: x 13 stays at 10, x 14
        // goes on to 17.
        if (x < (previous + w + 1) / 2) break;  // nearer this boundary's left neighbour
        best = i;
        previous = w;
    }
    return best;
}

}  // namespace nrv
