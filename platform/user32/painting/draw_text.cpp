// DrawText: formatted text in a rectangle: alignment, line and word breaks, expanded tabs,
// mnemonic prefixes, ellipses, and measuring with DT_CALCRECT.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi32/drawing.h"
#include "platform/gdi32/rects.h"
#include "platform/gdi32/text_out.h"
#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"

namespace {

// One line as drawn: its characters and, for each, whether a prefix underlines it.
struct Line {
    std::string text;
    std::vector<bool> underlined;
};

struct Layout {
    const nrv::gdi::RealizedFont& font;
    int tabWidth;

    // The width of a line, tabs moving to the next stop counted from the line's start.
    int Width(const std::string& text) const {
        int x = 0;
        for (char c : text) {
            if (c == '\t' && tabWidth > 0)
                x = (x / tabWidth + 1) * tabWidth;
            else
                x += font.Advance(static_cast<unsigned char>(c));
        }
        return x;
    }
};

Line StripPrefixes(const std::string& text, bool prefixes) {
    Line out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool underline = false;
        if (prefixes && text[i] == '&' && i + 1 < text.size()) {
            ++i;
            underline = text[i] != '&';
        }
        out.text += text[i];
        out.underlined.push_back(underline);
    }
    return out;
}

Line Slice(const Line& line, std::size_t from, std::size_t to) {
    Line out;
    out.text = line.text.substr(from, to - from);
    out.underlined.assign(line.underlined.begin() + static_cast<std::ptrdiff_t>(from),
                          line.underlined.begin() + static_cast<std::ptrdiff_t>(to));
    return out;
}

std::vector<Line> HardLines(const Line& all, bool singleLine) {
    std::vector<Line> lines;
    if (singleLine) return {all};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= all.text.size(); ++i) {
        if (i < all.text.size() && all.text[i] != '\r' && all.text[i] != '\n') continue;
        lines.push_back(Slice(all, start, i));
        if (i + 1 < all.text.size() && all.text[i] == '\r' && all.text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

// Breaks a line at blanks so that each part fits WIDTH; a word wider than the line stays whole
// unless characters may be broken too (edit controls).
void WrapLine(const Line& line, const Layout& layout, int width, bool breakWords,
              std::vector<Line>& out) {
    std::size_t start = 0;
    const std::string& t = line.text;
    while (start < t.size() || (start == 0 && t.empty())) {
        std::size_t end = start, lastBreak = std::string::npos;
        while (end < t.size()) {
            std::size_t next = end + 1;
            if (layout.Width(t.substr(start, next - start)) > width && end > start) break;
            if (t[end] == ' ') lastBreak = end;
            end = next;
        }
        if (end < t.size()) {
            if (lastBreak != std::string::npos && lastBreak > start) {
                end = lastBreak;
            } else if (!breakWords) {
                while (end < t.size() && t[end] != ' ') ++end;  // the long word stays whole
            }
        }
        out.push_back(Slice(line, start, end));
        start = end;
        while (start < t.size() && t[start] == ' ') ++start;
        if (t.empty()) break;
    }
}

// Shortens a line that is too wide by replacing its end (or, for a path, the part before the
// last backslash) with "...".
Line WithEllipsis(const Line& line, const Layout& layout, int width, bool path) {
    if (layout.Width(line.text) <= width) return line;
    std::string head = line.text, tail;
    std::size_t slash = path ? line.text.rfind('\\') : std::string::npos;
    if (slash != std::string::npos) {
        head = line.text.substr(0, slash);
        tail = line.text.substr(slash);
    }
    while (!head.empty() && layout.Width(head + "..." + tail) > width) head.pop_back();
    Line out;
    out.text = head + "..." + tail;
    out.underlined.assign(out.text.size(), false);
    return out;
}

void DrawLine(nrv::gdi::DeviceContext& dc, const Line& line, const Layout& layout, POINT at) {
    const TEXTMETRIC& tm = layout.font.metrics;
    int x = 0;
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end) {
        if (end > runStart)
            x += nrv::gdi::DrawTextRun(dc, POINT{at.x + x, at.y}, line.text.data() + runStart,
                                       static_cast<int>(end - runStart));
    };
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        if (line.text[i] != '\t' || layout.tabWidth <= 0) continue;
        flush(i);
        x = (x / layout.tabWidth + 1) * layout.tabWidth;
        runStart = i + 1;
    }
    flush(line.text.size());
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        if (!line.underlined[i]) continue;
        int left = layout.Width(line.text.substr(0, i));
        int w = layout.font.Advance(static_cast<unsigned char>(line.text[i]));
        nrv::gdi::FillDeviceRect(
            dc, RECT{at.x + left, at.y + tm.tmAscent + 1, at.x + left + w, at.y + tm.tmAscent + 2},
            dc.state.textColor);
    }
}

}  // namespace

int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    auto dc = nrv::gdi::FindDeviceContext(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0)) {
        if (dc) SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text = cchText < 0 ? std::string(lpchText)
                                   : std::string(lpchText, static_cast<std::size_t>(cchText));
    auto font = nrv::gdi::SelectedFont(*dc);
    const TEXTMETRIC& tm = font->metrics;
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u;
    }
    Layout layout{*font, (format & DT_EXPANDTABS) ? tabChars * tm.tmAveCharWidth : 0};
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int width = lprc->right - lprc->left;
    bool single = (format & DT_SINGLELINE) != 0;

    std::vector<Line> lines;
    for (const Line& hard : HardLines(StripPrefixes(text, !(format & DT_NOPREFIX)), single)) {
        if ((format & DT_WORDBREAK) && !single)
            WrapLine(hard, layout, width, (format & DT_EDITCONTROL) != 0, lines);
        else
            lines.push_back(hard);
    }
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line& line : lines)
            line = WithEllipsis(line, layout, width, (format & DT_PATH_ELLIPSIS) != 0);

    int height = static_cast<int>(lines.size()) * lineHeight;
    int top = lprc->top;
    if (single && (format & DT_VCENTER))
        top = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = lprc->bottom - lineHeight;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, layout.Width(line.text));
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + height;
        return height;
    }
    std::optional<RECT> savedClip = dc->state.clip;
    if (!(format & DT_NOCLIP))
        dc->state.clip = nrv::gdi::Intersect(dc->Clip(), dc->ToDevice(*lprc));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int lineWidth = layout.Width(lines[i].text);
        int x = lprc->left;
        if (format & DT_CENTER)
            x = lprc->left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - lineWidth;
        DrawLine(*dc, lines[i], layout, dc->ToDevice(x, top + static_cast<int>(i) * lineHeight));
    }
    dc->state.clip = savedClip;
    return (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top - lprc->top + height : height;
}
