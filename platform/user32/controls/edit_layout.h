// How an edit control lays its text out: the lines it shows (a multi-line edit breaks its text
// at line ends and wraps it at blanks, or inside a word too long for a line, as DrawText does
// with DT_EDITCONTROL), the width of a stretch of a line with its tabs expanded, and which
// character boundary lies nearest a point.
#pragma once

#include <string>
#include <vector>

#include "platform/include/winuser_draw.h"

namespace nrv {

// One shown line: the characters from `start` up to `end`; the blanks a wrap ate and the line
// end lie between `end` and the next line's start.
struct EditLine {
    std::size_t start = 0, end = 0;
};

// The lines of TEXT in a context with the edit's font selected, wrapped at WIDTH when WRAP.
std::vector<EditLine> LayOutEditText(HDC dc, const std::string& text, int width, bool wrap);
// The width of text[from, to), tab stops every eight average character widths from `from`.
int EditTextWidth(HDC dc, const std::string& text, std::size_t from, std::size_t to);
// The line that holds the caret at offset AT (a wrap's blanks belong to the line before).
std::size_t EditLineOf(const std::vector<EditLine>& lines, std::size_t at);
// The character boundary of LINE nearest X pixels from the line's start.
std::size_t EditOffsetAt(HDC dc, const std::string& text, const EditLine& line, int x);

}  // namespace nrv
