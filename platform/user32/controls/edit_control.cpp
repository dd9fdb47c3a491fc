// The edit control: single and multi-line text, read-only or not, typed into with characters and
// the editing keys, with a selection the keys and the mouse make, a blinking caret where the
// focus is, and a multi-line text scrolled by its scroll bar, the wheel and the keys, which keep
// the caret in view.
#include <algorithm>
#include <cstring>

#include "platform/include/clipboard.h"
#include "platform/include/menus.h"
#include "platform/include/user_timers.h"
#include "platform/user32/controls/control_support.h"
#include "platform/user32/controls/edit_layout.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/windows/scroll_bars.h"

namespace nrv {
namespace {

// The edit's state lives in window extra bytes, one 8-byte slot per value after the space the
// common control code keeps for itself. The offsets are read through Clamped before they index the
// text. The text itself is held by DefWindowProc and fetched afresh each time, and no layout is
// kept between messages.
constexpr int kCaretIndex = kControlExtra;         // the caret, an index into the text
constexpr int kAnchorIndex = kControlExtra + 8;    // the other end of the selection
constexpr int kTopLineIndex = kControlExtra + 16;  // the first line shown (multi-line)
constexpr int kLimitIndex =
    kControlExtra + 24;  // the most characters the user may type; 0: no limit
// Set by ReplaceSelection, cleared by WM_SETTEXT, and read or written by the owner through
// EM_GETMODIFY and EM_SETMODIFY.
constexpr int kModifiedIndex = kControlExtra + 32;
constexpr int kBarsIndex = kControlExtra + 40;   // the scroll bars it was made with
constexpr int kFlagsIndex = kControlExtra + 48;  // kCaretOn, kSelecting
// Room for seven slots of 8 bytes: the last starts at 48 and ends at 56. A new slot must raise
// this, or its reads and writes fall outside the window's extra bytes.
constexpr int kOwnExtra = 56;
constexpr LONG_PTR kCaretOn = 1;    // the blinking caret is in its shown half
constexpr LONG_PTR kSelecting = 2;  // the left button went down in the edit and is still held
constexpr int kMargin = 1;
constexpr LONG_PTR kDefaultLimit = 30000;
constexpr UINT_PTR kCaretTimer = 1;
constexpr UINT kCaretBlinkMs = 530;  // the system's caret blink time

// A half-open range of byte offsets with start <= end, whichever way the user dragged; equal
// values mean nothing is selected and mark the caret's place.
struct Selection {
    std::size_t start, end;
};

// Reads a stored offset forced into 0..length, because a slot may hold a position from an earlier,
// longer text. With a length of 10, a stored 12 reads as 10 and a stored -3 as 0; the slot itself
// is left as it was.
std::size_t Clamped(HWND hwnd, int index, std::size_t length) {
    return static_cast<std::size_t>(
        std::clamp<LONG_PTR>(GetWindowLongPtr(hwnd, index), 0, static_cast<LONG_PTR>(length)));
}

// Orders the two ends, so an anchor at 7 and a caret at 3 give 3..7. Which end is the caret is
// lost here; code that needs it reads kCaretIndex.
Selection SelectionOf(HWND hwnd, std::size_t length) {
    auto caret = Clamped(hwnd, kCaretIndex, length), anchor = Clamped(hwnd, kAnchorIndex, length);
    return Selection{std::min(caret, anchor), std::max(caret, anchor)};
}

bool Multiline(HWND hwnd) {
    return (WindowStyle(hwnd) & ES_MULTILINE) != 0;
}

// Takes a mask, so several flags can be changed in one call, as WM_KILLFOCUS does; the other bits
// are kept.
void SetFlag(HWND hwnd, LONG_PTR flag, bool on) {
    LONG_PTR flags = GetWindowLongPtr(hwnd, kFlagsIndex);
    SetWindowLongPtr(hwnd, kFlagsIndex, on ? (flags | flag) : (flags & ~flag));
}

bool HasFlag(HWND hwnd, LONG_PTR flag) {
    return (GetWindowLongPtr(hwnd, kFlagsIndex) & flag) != 0;
}

// A client context with the edit's font, for measuring.
class MeasuringDc {
public:
    explicit MeasuringDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
        // The widths and line height must come from the font the text is painted with, or clicks
        // and wrapping would not match what is shown. With no font set, the context's default
        // stays in use.
        if (HFONT font = ControlFont(hwnd)) SelectObject(dc_, font);
    }
    ~MeasuringDc() { ReleaseDC(hwnd_, dc_); }
    // A copy would release the same context twice, so the object stays in the scope that made it.
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

int LineHeight(HDC dc) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // At least 1, because LayOut and OffsetAtPoint divide by the line height, and the metrics stay
    // zero if the call fails.
    return std::max<int>(tm.tmHeight, 1);
}

RECT TextArea(HWND hwnd) {
    RECT r = ClientRectOf(hwnd);
    return RECT{r.left + kMargin, r.top, r.right - kMargin, r.bottom};
}

std::string ShownText(HWND hwnd) {
    std::string text = WindowText(hwnd);
    // One star per byte keeps the shown text as long as the real one, so an offset found by
    // measuring the stars is also valid in WindowText.
    if (WindowStyle(hwnd) & ES_PASSWORD) text.assign(text.size(), '*');
    return text;
}

// The text as the edit lays it out in its client area.
struct Layout {
    std::string text;
    std::vector<EditLine> lines;
    int lineHeight = 1;
    int visibleLines = 1;
};

// Built from the window's current text, font and size, so it goes stale as soon as one of them
// changes. A single-line edit is one line covering the whole text. Other methods index lines
// without testing for an empty list, so it must hold at least one line.
Layout LayOut(HWND hwnd, HDC dc) {
    Layout l;
    l.text = ShownText(hwnd);
    RECT area = TextArea(hwnd);
    if (Multiline(hwnd))
        l.lines = LayOutEditText(dc, l.text, area.right - area.left, true);
    else
        l.lines = {EditLine{0, l.text.size()}};
    l.lineHeight = LineHeight(dc);
    // Only whole lines count, but never fewer than one: a 100-pixel area with 16-pixel lines gives
    // 6, and a 10-pixel area still gives 1, so paging and scrolling always have a step.
    l.visibleLines = std::max(1, static_cast<int>((area.bottom - area.top) / l.lineHeight));
    return l;
}

// Where a single-line edit's text starts, by its alignment.
int LineLeft(HWND hwnd, HDC dc, const Layout& l, std::size_t line) {
    RECT area = TextArea(hwnd);
    DWORD style = WindowStyle(hwnd);
    // Alignment is applied to single-line edits only; multi-line text starts at the left margin
    // whatever its style.
    if (Multiline(hwnd) || !(style & (ES_CENTER | ES_RIGHT))) return area.left;
    int width = EditTextWidth(dc, l.text, l.lines[line].start, l.lines[line].end);
    // In an area from 1 to 101, a text 40 wide starts at 1 + (100 - 40) / 2 = 31 when centred and
    // at 101 - 40 = 61 when right-aligned.
    return style & ES_CENTER ? area.left + (area.right - area.left - width) / 2
                             : area.right - width;
}

int TopLine(HWND hwnd) {
    return Multiline(hwnd) ? static_cast<int>(GetWindowLongPtr(hwnd, kTopLineIndex)) : 0;
}

// The top line that puts the last line at the bottom: 20 lines with 8 visible give 12. A text that
// fits gives 0, so it cannot be scrolled.
int MaxTopLine(const Layout& l) {
    return std::max(0, static_cast<int>(l.lines.size()) - l.visibleLines);
}

// The vertical bar shows the lines: range all of them, page those that fit, position the top.
void UpdateScrollBar(HWND hwnd, const Layout& l) {
    if (!(GetWindowLongPtr(hwnd, kBarsIndex) & WS_VSCROLL)) return;
    // The range ends at the last line's index, so the furthest position is range - page + 1: with
    // 20 lines and 8 visible, 19 - 8 + 1 = 12, the same as MaxTopLine. SIF_DISABLENOSCROLL greys
    // the bar when everything fits instead of hiding it, so the client width, and with it the
    // wrapping, does not change.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  static_cast<int>(l.lines.size()) - 1,
                  static_cast<UINT>(l.visibleLines),
                  TopLine(hwnd),
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void SetTopLine(HWND hwnd, const Layout& l, LONG_PTR top) {
    // Stored first, because UpdateScrollBar reads the top line back from the slot. The value is
    // not clamped here; callers pass one already in range.
    SetWindowLongPtr(hwnd, kTopLineIndex, top);
    UpdateScrollBar(hwnd, l);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls so that the caret's line is shown.
void ScrollCaretIntoView(HWND hwnd) {
    // A single-line edit has no top line to move.
    if (!Multiline(hwnd)) return;
    MeasuringDc m(hwnd);
    Layout l = LayOut(hwnd, m.dc());
    auto line = static_cast<int>(EditLineOf(l.lines, Clamped(hwnd, kCaretIndex, l.text.size())));
    int top = TopLine(hwnd);
    if (line < top) top = line;
    if (line >= top + l.visibleLines) top = line - l.visibleLines + 1;
    SetTopLine(hwnd, l, top);
}

// The caret shows at once after every move, then blinks.
void RestartBlink(HWND hwnd) {
    // Without the focus there must be no timer, since only WM_KILLFOCUS stops it.
    if (GetFocus() != hwnd) return;
    SetFlag(hwnd, kCaretOn, true);
    // Setting a timer whose id is already running restarts its interval, so the caret stays lit
    // for a full period after each move and repeated calls add no second timer.
    SetTimer(hwnd, kCaretTimer, kCaretBlinkMs, nullptr);
}

// Stores both ends as given, in either order and unclamped, since readers clamp them. It does not
// scroll; a caller that wants the caret in view calls ScrollCaretIntoView afterwards.
void Select(HWND hwnd, LONG_PTR anchor, LONG_PTR caret) {
    SetWindowLongPtr(hwnd, kAnchorIndex, anchor);
    SetWindowLongPtr(hwnd, kCaretIndex, caret);
    RestartBlink(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the selection with TEXT, as the user's typing does (respecting the limit).
void ReplaceSelection(HWND hwnd, const std::string& text, bool byUser) {
    std::string all = WindowText(hwnd);
    Selection sel = SelectionOf(hwnd, all.size());
    std::string insert = text;
    LONG_PTR limit = GetWindowLongPtr(hwnd, kLimitIndex);
    if (byUser && limit > 0) {
        // The selected text is about to go, so its length counts as free. With a limit of 10, a
        // text of 9 and 2 selected, room is 10 - (9 - 2) = 3, and a paste of 5 keeps its first 3
        // characters. A text already over the limit gives 0 rather than a negative number.
        auto room = static_cast<std::size_t>(std::max<LONG_PTR>(
            0, limit - static_cast<LONG_PTR>(all.size() - (sel.end - sel.start))));
        if (insert.size() > room) {
            insert.resize(room);
            NotifyParent(hwnd, EN_MAXTEXT);
        }
    }
    all.replace(sel.start, sel.end - sel.start, insert);
    // Goes straight to DefWindowProc to store the text. Sending WM_SETTEXT to the window would run
    // EditProc's own case, which puts the caret and top line back to 0 and clears the modified
    // mark.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(all.c_str()));
    auto caret = static_cast<LONG_PTR>(sel.start + insert.size());
    Select(hwnd, caret, caret);
    // Must follow both the new text and the new caret, as it lays the text out again from the
    // window. In a multi-line edit it also brings the scroll bar's range up to date.
    ScrollCaretIntoView(hwnd);
    SetWindowLongPtr(hwnd, kModifiedIndex, TRUE);
    // The owner is told last, when text, caret and modified mark already agree, so a handler that
    // queries the edit sees the finished change.
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

void TypeCharacter(HWND hwnd, char c) {
    DWORD style = WindowStyle(hwnd);
    if (style & ES_READONLY) return;
    if (c == '\b') {
        std::string all = WindowText(hwnd);
        Selection sel = SelectionOf(hwnd, all.size());
        // With nothing selected, Backspace first selects what lies before the caret and then
        // deletes it as a selection. A line break goes as a pair: in "ab\r\ncd" with the caret at
        // 4, offsets 2 to 4 are removed, so no lone '\r' is left behind.
        if (sel.start == sel.end && sel.start > 0) {
            std::size_t back = sel.start >= 2 && all.compare(sel.start - 2, 2, "\r\n") == 0 ? 2 : 1;
            Select(hwnd, static_cast<LONG_PTR>(sel.start - back), static_cast<LONG_PTR>(sel.start));
        }
        ReplaceSelection(hwnd, "", true);
        return;
    }
    if (c == '\r') {
        // Enter is stored as the two-character break that the caret and deletion code treat as one
        // step. A single-line edit ignores it.
        if (Multiline(hwnd)) ReplaceSelection(hwnd, "\r\n", true);
        return;
    }
    // Drops control characters, such as the one Ctrl+C produces after WM_KEYDOWN has already done
    // the copy. Backspace and Enter were handled above, and a tab is let through as text.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return;
    if ((style & ES_NUMBER) && (c < '0' || c > '9')) return;
    if (style & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (style & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ReplaceSelection(hwnd, std::string(1, c), true);
}

// The offset one line up or down (LINES lines) from the caret, at the caret's distance from
// the line's start.
std::size_t OffsetLinesAway(HDC dc, const Layout& l, std::size_t caret, int lines) {
    std::size_t line = EditLineOf(l.lines, caret);
    const EditLine& from = l.lines[line];
    // The caret may lie past the line's shown end, within its break, so it is measured no further
    // than that end.
    int x = EditTextWidth(dc, l.text, from.start, std::min(caret, from.end));
    auto to = static_cast<std::size_t>(std::clamp<long long>(
        static_cast<long long>(line) + lines, 0, static_cast<long long>(l.lines.size()) - 1));
    return EditOffsetAt(dc, l.text, l.lines[to], x);
}

// Only blanks and line breaks separate words, so punctuation belongs to them: a double click in
// "foo,bar baz" on the first part takes "foo,bar".
bool IsWordCharacter(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

// The keys that move the caret: the arrows, Home and End (Ctrl: of the whole text), Page Up and
// Page Down; Shift keeps the selection's other end where it is.
bool MoveCaret(HWND hwnd, WPARAM key) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    MeasuringDc m(hwnd);
    Layout l = LayOut(hwnd, m.dc());
    std::size_t length = l.text.size();
    std::size_t caret = Clamped(hwnd, kCaretIndex, length);
    Selection sel = SelectionOf(hwnd, length);
    const EditLine& line = l.lines[EditLineOf(l.lines, caret)];
    switch (key) {
        case VK_LEFT:
            // Without Shift, an arrow first collapses a selection to the end it points at and
            // moves no further: with 3..7 selected, Left goes to 3 and Right to 7. Otherwise it
            // steps one character, or two over a "\r\n" so the caret never stops inside the pair.
            if (!shift && sel.start != sel.end)
                caret = sel.start;
            else if (caret > 0)
                caret -= caret >= 2 && l.text.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1;
            break;
        case VK_RIGHT:
            if (!shift && sel.start != sel.end)
                caret = sel.end;
            else if (caret < length)
                caret += l.text.compare(caret, 2, "\r\n") == 0 ? 2 : 1;
            break;
        case VK_UP:
        case VK_DOWN:
            if (!Multiline(hwnd)) return false;
            caret = OffsetLinesAway(m.dc(), l, caret, key == VK_UP ? -1 : 1);
            break;
        case VK_PRIOR:
        case VK_NEXT: {
            if (!Multiline(hwnd)) return false;
            int page = key == VK_PRIOR ? -l.visibleLines : l.visibleLines;
            caret = OffsetLinesAway(m.dc(), l, caret, page);
            // The view moves by the same page as the caret, so the caret keeps its row on screen
            // unless one of them meets an end of the text.
            SetTopLine(hwnd, l, std::clamp(TopLine(hwnd) + page, 0, MaxTopLine(l)));
            break;
        }
        case VK_HOME:
            caret = ctrl ? 0 : line.start;
            break;
        case VK_END:
            caret = ctrl ? length : line.end;
            break;
        default:
            return false;
    }
    // Without Shift the anchor follows the caret, which leaves nothing selected.
    auto anchor = shift ? GetWindowLongPtr(hwnd, kAnchorIndex) : static_cast<LONG_PTR>(caret);
    Select(hwnd, anchor, static_cast<LONG_PTR>(caret));
    ScrollCaretIntoView(hwnd);
    return true;
}

std::string SelectedText(HWND hwnd) {
    std::string all = WindowText(hwnd);
    Selection sel = SelectionOf(hwnd, all.size());
    return all.substr(sel.start, sel.end - sel.start);
}

// The selection onto the machine's clipboard as text (a password is never copied).
void Copy(HWND hwnd) {
    std::string text = SelectedText(hwnd);
    if (text.empty() || (WindowStyle(hwnd) & ES_PASSWORD)) return;
    // One byte more than the text, for the terminating zero that CF_TEXT requires.
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    if (!block) return;
    if (void* at = GlobalLock(block)) {
        std::memcpy(at, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    if (!OpenClipboard(hwnd)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // On success the block belongs to the clipboard and must not be freed here; on failure it is
    // still ours to free.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}

// The clipboard's text in place of the selection; a single-line edit takes its first line.
void Paste(HWND hwnd) {
    if ((WindowStyle(hwnd) & ES_READONLY) || !OpenClipboard(hwnd)) return;
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        auto h = static_cast<HGLOBAL>(block);
        if (const char* at = static_cast<const char*>(GlobalLock(h))) {
            // The search for the terminator stops at the block's size, so a block without one is
            // not read past its end.
            text.assign(at, strnlen(at, GlobalSize(h)));
            GlobalUnlock(h);
        }
    }
    // The text has been copied out, so the clipboard is closed before ReplaceSelection notifies
    // the parent, whose handler may want to open it.
    CloseClipboard();
    // With no line break in the text, find_first_of gives npos and substr keeps it whole.
    if (!Multiline(hwnd)) text = text.substr(0, text.find_first_of("\r\n"));
    if (!text.empty()) ReplaceSelection(hwnd, text, true);
}

void Clear(HWND hwnd) {
    if (WindowStyle(hwnd) & ES_READONLY) return;
    Selection sel = SelectionOf(hwnd, WindowText(hwnd).size());
    // An empty selection is left alone, so the owner gets no EN_CHANGE for a text that did not
    // change.
    if (sel.start != sel.end) ReplaceSelection(hwnd, "", true);
}

// The edit's own menu at a screen point (-1, -1: from the keyboard, at the edit's corner).
void ContextMenu(HWND hwnd, LPARAM at) {
    POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (where.x == -1 && where.y == -1) {
        where = POINT{0, 0};
        ClientToScreen(hwnd, &where);
    }
    // The selection is painted only while the edit has the focus, so taking it lets the user see
    // what the menu will act on.
    if (GetFocus() != hwnd) SetFocus(hwnd);
    bool readOnly = (WindowStyle(hwnd) & ES_READONLY) != 0;
    bool selected = !SelectedText(hwnd).empty();
    bool paste = !readOnly && IsClipboardFormatAvailable(CF_TEXT);
    HMENU menu = CreatePopupMenu();
    auto grayed = [](bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; };
    // The item ids are the messages themselves, which lets the choice be sent to the edit as it
    // is. Undo is always grayed and so cannot be chosen.
    AppendMenu(menu, MF_STRING | MF_GRAYED, EM_UNDO, "&Desfazer");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | grayed(selected && !readOnly), WM_CUT, "Recor&tar");
    AppendMenu(menu, MF_STRING | grayed(selected), WM_COPY, "&Copiar");
    AppendMenu(menu, MF_STRING | grayed(paste), WM_PASTE, "C&olar");
    AppendMenu(menu, MF_STRING | grayed(selected && !readOnly), WM_CLEAR, "&Excluir");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, EM_SETSEL, "Selecionar &tudo");
    auto chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, where.x, where.y, 0, hwnd, nullptr));
    DestroyMenu(menu);
    // Select all is the one item whose message needs parameters. A choice of 0 means the menu was
    // dismissed, and nothing is sent.
    if (chosen == EM_SETSEL)
        SendMessage(hwnd, EM_SETSEL, 0, -1);
    else if (chosen)
        SendMessage(hwnd, chosen, 0, 0);
}

// Ctrl+A selects everything; Ctrl+C and Ctrl+Insert copy, Ctrl+X and Shift+Delete cut, Ctrl+V
// and Shift+Insert paste.
bool ClipboardKey(HWND hwnd, WPARAM key) {
    bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    UINT message = 0;
    if (ctrl && key == 'A') {
        SendMessage(hwnd, EM_SETSEL, 0, -1);
        return true;
    }
    if ((ctrl && key == 'C') || (ctrl && key == VK_INSERT)) message = WM_COPY;
    if ((ctrl && key == 'X') || (shift && key == VK_DELETE)) message = WM_CUT;
    if ((ctrl && key == 'V') || (shift && key == VK_INSERT)) message = WM_PASTE;
    if (!message) return false;
    SendMessage(hwnd, message, 0, 0);
    return true;
}

void KeyDown(HWND hwnd, WPARAM key) {
    // The clipboard keys come first: Shift+Delete has to cut, and would otherwise reach the plain
    // deletion below without copying.
    if (ClipboardKey(hwnd, key) || MoveCaret(hwnd, key)) return;
    if (key != VK_DELETE || (WindowStyle(hwnd) & ES_READONLY)) return;
    std::string all = WindowText(hwnd);
    Selection sel = SelectionOf(hwnd, all.size());
    // Like Backspace but forwards: in "ab\r\ncd" with the caret at 2, the break at 2 to 4 is
    // selected and then deleted.
    if (sel.start == sel.end && sel.start < all.size())
        Select(hwnd, static_cast<LONG_PTR>(sel.start),
               static_cast<LONG_PTR>(sel.start + (all.compare(sel.start, 2, "\r\n") == 0 ? 2 : 1)));
    ReplaceSelection(hwnd, "", true);
}

// The character boundary nearest a client point.
std::size_t OffsetAtPoint(HWND hwnd, LPARAM point) {
    MeasuringDc m(hwnd);
    Layout l = LayOut(hwnd, m.dc());
    int y = GET_Y_LPARAM(point) - TextArea(hwnd).top;
    // A point above the text counts as one line up, because integer division would round -3 / 16
    // to 0 and stay on the top line. This is what lets a drag above or below the edit reach hidden
    // lines, which ScrollCaretIntoView then shows.
    long long line = TopLine(hwnd) + (y < 0 ? -1 : y / l.lineHeight);
    auto index = static_cast<std::size_t>(
        std::clamp<long long>(line, 0, static_cast<long long>(l.lines.size()) - 1));
    return EditOffsetAt(m.dc(), l.text, l.lines[index],
                        GET_X_LPARAM(point) - LineLeft(hwnd, m.dc(), l, index));
}

void MouseDown(HWND hwnd, WPARAM keys, LPARAM point) {
    // The focus is taken before the selection is made, since Select starts the caret's blinking
    // only in the focused window.
    if (GetFocus() != hwnd) SetFocus(hwnd);
    auto at = static_cast<LONG_PTR>(OffsetAtPoint(hwnd, point));
    // Shift extends from the existing anchor; a plain click puts both ends at the same place.
    Select(hwnd, (keys & MK_SHIFT) ? GetWindowLongPtr(hwnd, kAnchorIndex) : at, at);
    SetFlag(hwnd, kSelecting, true);
    ScrollCaretIntoView(hwnd);
}

// A double click selects the word under the mouse.
void SelectWord(HWND hwnd, LPARAM point) {
    std::string text = WindowText(hwnd);
    std::size_t at = OffsetAtPoint(hwnd, point), start = at, end = at;
    while (start > 0 && IsWordCharacter(text[start - 1])) --start;
    while (end < text.size() && IsWordCharacter(text[end])) ++end;
    // The caret goes to the word's end, so Shift with an arrow then extends or shrinks from there.
    // A click between two blanks selects nothing.
    Select(hwnd, static_cast<LONG_PTR>(start), static_cast<LONG_PTR>(end));
}

void Scroll(HWND hwnd, WPARAM request) {
    if (!Multiline(hwnd) || !(GetWindowLongPtr(hwnd, kBarsIndex) & WS_VSCROLL)) return;
    // Only marks the end of a scroll and asks for no new position.
    if (LOWORD(request) == SB_ENDSCROLL) return;
    MeasuringDc m(hwnd);
    Layout l = LayOut(hwnd, m.dc());
    int top = RequestedScrollPos(hwnd, SB_VERT, request);
    SetTopLine(hwnd, l, std::clamp(top, 0, MaxTopLine(l)));
}

// Three lines a notch; a turn the text cannot follow is still the edit's.
bool Wheel(HWND hwnd, WPARAM wParam) {
    if (!Multiline(hwnd)) return false;
    MeasuringDc m(hwnd);
    Layout l = LayOut(hwnd, m.dc());
    // A positive delta turns away from the user and moves the text towards its start, hence the
    // minus. Multiplying before dividing keeps part of a notch: at three lines a notch, 40 gives
    // -40 * 3 / 120 = -1.
    int lines = -GET_WHEEL_DELTA_WPARAM(wParam) * WHEEL_SCROLL_LINES / WHEEL_DELTA;
    SetTopLine(hwnd, l, std::clamp(TopLine(hwnd) + lines, 0, MaxTopLine(l)));
    return true;
}

void DrawLineText(HDC dc, const Layout& l, std::size_t i, RECT r) {
    const EditLine& line = l.lines[i];
    DrawText(dc, l.text.c_str() + line.start, static_cast<int>(line.end - line.start), &r,
             DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS | DT_NOCLIP);
}

void PaintEdit(HWND hwnd) {
    ControlPaint paint(hwnd);
    HDC dc = paint.dc();
    DWORD style = WindowStyle(hwnd);
    // Read-only and disabled edits take the colours of static text, as the era's did.
    bool staticLook = (style & (ES_READONLY | WS_DISABLED)) != 0;
    RECT client = ClientRectOf(hwnd);
    // Fills the whole client area, which is why WM_ERASEBKGND can report the background as done.
    FillRect(dc, &client,
             ControlColors(hwnd, dc, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
    if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Read after ControlColors and the disabled colour have had their say, then set again for each
    // line drawn.
    COLORREF ink = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    Layout l = LayOut(hwnd, dc);
    RECT area = TextArea(hwnd);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    bool focused = GetFocus() == hwnd;
    Selection sel = SelectionOf(hwnd, l.text.size());
    std::size_t caret = Clamped(hwnd, kCaretIndex, l.text.size());
    int top = TopLine(hwnd);
    for (auto i = static_cast<std::size_t>(top); i < l.lines.size(); ++i) {
        int y = area.top + (static_cast<int>(i) - top) * l.lineHeight;
        if (y >= area.bottom) break;
        const EditLine& line = l.lines[i];
        int left = LineLeft(hwnd, dc, l, i);
        RECT r{left, y, area.right, y + l.lineHeight};
        SetTextColor(dc, ink);
        DrawLineText(dc, l, i, r);
        // The selection in the highlight colours, shown while the edit has the focus.
        std::size_t from = std::max(sel.start, line.start), to = std::min(sel.end, line.end);
        if (focused && from < to) {
            RECT marked{left + EditTextWidth(dc, l.text, line.start, from), y,
                        left + EditTextWidth(dc, l.text, line.start, to), y + l.lineHeight};
            // The whole line is drawn again, clipped to the marked part, so the letters fall
            // exactly where the first pass put them. Restoring the context undoes both the clip
            // and the highlight colour.
            int saved = SaveDC(dc);
            IntersectClipRect(dc, marked.left, marked.top, marked.right, marked.bottom);
            FillRect(dc, &marked, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawLineText(dc, l, i, r);
            RestoreDC(dc, saved);
        }
        // Asking for the caret's line by index draws it once, even when its offset is both the end
        // of one wrapped line and the start of the next.
        if (focused && HasFlag(hwnd, kCaretOn) && EditLineOf(l.lines, caret) == i) {
            int x = left + EditTextWidth(dc, l.text, line.start, std::min(caret, line.end));
            RECT bar{x, y, x + 1, y + l.lineHeight};
            InvertRect(dc, &bar);
        }
    }
}

void Relayout(HWND hwnd) {
    MeasuringDc m(hwnd);
    Layout l = LayOut(hwnd, m.dc());
    // Lowers the top line if the text now has fewer lines or more of them fit, and never raises
    // it: a top of 12 with a new maximum of 9 becomes 9. It goes before UpdateScrollBar, which
    // reads it.
    SetWindowLongPtr(hwnd, kTopLineIndex, std::min<LONG_PTR>(TopLine(hwnd), MaxTopLine(l)));
    UpdateScrollBar(hwnd, l);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleFontMessage(hwnd, message, wParam, lParam, result)) {
        // A new font changes both the wrapping and the number of lines that fit.
        if (message == WM_SETFONT) Relayout(hwnd);
        return result;
    }
    switch (message) {
        case WM_CREATE:
            SetWindowLongPtr(hwnd, kLimitIndex, kDefaultLimit);
            // Kept from creation, so later tests for a bar do not depend on the style bits as they
            // stand then. This must precede Relayout, whose scroll bar update reads it.
            SetWindowLongPtr(hwnd, kBarsIndex, WindowStyle(hwnd) & (WS_VSCROLL | WS_HSCROLL));
            Relayout(hwnd);
            return 0;
        case WM_SIZE:
            Relayout(hwnd);
            return 0;
        case WM_CHAR:
            TypeCharacter(hwnd, static_cast<char>(wParam));
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            MouseDown(hwnd, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            // The flag says the press began in this edit, and MK_LBUTTON that the button is still
            // down; a move with only one of them does not select.
            if (HasFlag(hwnd, kSelecting) && (wParam & MK_LBUTTON)) {
                Select(hwnd, GetWindowLongPtr(hwnd, kAnchorIndex),
                       static_cast<LONG_PTR>(OffsetAtPoint(hwnd, lParam)));
                ScrollCaretIntoView(hwnd);
            }
            return 0;
        case WM_LBUTTONUP:
            SetFlag(hwnd, kSelecting, false);
            return 0;
        case WM_LBUTTONDBLCLK:
            SelectWord(hwnd, lParam);
            return 0;
        case WM_COPY:
            Copy(hwnd);
            return 0;
        case WM_CUT:
            if (WindowStyle(hwnd) & ES_READONLY) return 0;
            Copy(hwnd);
            Clear(hwnd);
            return 0;
        case WM_PASTE:
            Paste(hwnd);
            return 0;
        case WM_CLEAR:
            Clear(hwnd);
            return 0;
        case WM_CONTEXTMENU:
            ContextMenu(hwnd, lParam);
            return 0;
        case WM_VSCROLL:
            Scroll(hwnd, wParam);
            return 0;
        case WM_MOUSEWHEEL:
            if (Wheel(hwnd, wParam)) return 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_TIMER:
            if (wParam != kCaretTimer) return 0;
            SetFlag(hwnd, kCaretOn, !HasFlag(hwnd, kCaretOn));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETTEXT: {
            // The new text is stored first, since Relayout measures what the window holds. The
            // caret and top line go to 0 before it runs, so the scroll bar is given the new
            // position.
            DefWindowProc(hwnd, message, wParam, lParam);
            Select(hwnd, 0, 0);
            SetWindowLongPtr(hwnd, kTopLineIndex, 0);
            SetWindowLongPtr(hwnd, kModifiedIndex, FALSE);
            Relayout(hwnd);
            // A multi-line edit does not report a text its owner set as a whole.
            if (!(WindowStyle(hwnd) & ES_MULTILINE)) NotifyParent(hwnd, EN_CHANGE);
            return TRUE;
        }
        case EM_GETSEL: {
            Selection sel = SelectionOf(hwnd, WindowText(hwnd).size());
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(sel.start);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(sel.end);
            // The return value has 16 bits for each end, so offsets above 65535 come whole only
            // through the two pointers.
            return MAKELONG(sel.start, sel.end);
        }
        case EM_SETSEL: {
            auto length = static_cast<LONG_PTR>(WindowText(hwnd).size());
            // A negative end means the end of the text, so 0 and -1 select everything, with the
            // anchor at 0 and the caret at the end.
            auto clamp = [&](LONG_PTR v) { return v < 0 ? length : std::min(v, length); };
            if (static_cast<LONG_PTR>(wParam) == -1) return 0;
            Select(hwnd, clamp(static_cast<LONG_PTR>(wParam)), clamp(lParam));
            return 0;
        }
        case EM_SCROLLCARET:
            ScrollCaretIntoView(hwnd);
            return TRUE;
        case EM_REPLACESEL:
            // The owner's replacement is not held to the typing limit, and a null text deletes the
            // selection.
            ReplaceSelection(hwnd, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
            return 0;
        case EM_LIMITTEXT:
            SetWindowLongPtr(hwnd, kLimitIndex,
                             wParam ? static_cast<LONG_PTR>(wParam) : 0x7FFFFFFE);
            return 0;
        case EM_SETREADONLY: {
            DWORD style = WindowStyle(hwnd);
            // The style bit is the only record of the state, and each editing path reads it when
            // it runs, so the change takes effect at once. The repaint is for the background,
            // which differs when read-only.
            SetWindowLongPtr(
                hwnd, GWL_STYLE,
                wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY)));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case EM_GETMODIFY:
            return GetWindowLongPtr(hwnd, kModifiedIndex);
        case EM_SETMODIFY:
            SetWindowLongPtr(hwnd, kModifiedIndex, wParam != 0);
            return 0;
        case EM_GETLINECOUNT: {
            MeasuringDc m(hwnd);
            return static_cast<LRESULT>(LayOut(hwnd, m.dc()).lines.size());
        }
        case EM_LINEFROMCHAR:
        case EM_LINEINDEX: {
            MeasuringDc m(hwnd);
            Layout l = LayOut(hwnd, m.dc());
            auto index = static_cast<LONG_PTR>(wParam);
            if (message == EM_LINEFROMCHAR) {
                // A negative index asks for the caret's line, and one past the end of the text is
                // taken as its end.
                auto at = index < 0 ? Clamped(hwnd, kCaretIndex, l.text.size())
                                    : std::min(static_cast<std::size_t>(index), l.text.size());
                return static_cast<LRESULT>(EditLineOf(l.lines, at));
            }
            if (index < 0)
                index = static_cast<LONG_PTR>(
                    EditLineOf(l.lines, Clamped(hwnd, kCaretIndex, l.text.size())));
            // EM_LINEINDEX answers -1 for a line that does not exist; a negative index was turned
            // into the caret's line just above.
            if (index >= static_cast<LONG_PTR>(l.lines.size())) return -1;
            return static_cast<LRESULT>(l.lines[static_cast<std::size_t>(index)].start);
        }
        case EM_GETFIRSTVISIBLELINE:
            return GetWindowLongPtr(hwnd, kTopLineIndex);
        case EM_LINESCROLL: {
            if (!Multiline(hwnd)) return FALSE;
            MeasuringDc m(hwnd);
            Layout l = LayOut(hwnd, m.dc());
            SetTopLine(hwnd, l,
                       std::clamp<LONG_PTR>(GetWindowLongPtr(hwnd, kTopLineIndex) + lParam, 0,
                                            static_cast<LONG_PTR>(l.lines.size()) - 1));
            return TRUE;
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            auto* msg = reinterpret_cast<const MSG*>(lParam);
            // The dialog manager passes the key's message when it asks about one key, and null for
            // a general question. Only Enter is claimed, and only with ES_WANTRETURN, so Tab and
            // Escape still work the dialog.
            if (Multiline(hwnd) && (WindowStyle(hwnd) & ES_WANTRETURN) && msg &&
                msg->wParam == VK_RETURN)
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETFOCUS:
            RestartBlink(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // No caret, no blinking: an edit without the focus leaves the thread asleep.
            KillTimer(hwnd, kCaretTimer);
            // Dropping kSelecting too ends a drag that the loss of focus interrupts, so later
            // mouse moves do not go on selecting.
            SetFlag(hwnd, kCaretOn | kSelecting, false);
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintEdit(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The constant exists so that its initializer hands over the provider at program start. CS_DBLCLKS
// is needed for the window to receive the WM_LBUTTONDBLCLK that selects a word.
const bool kEditClass =
    AddSystemClassProvider([] { RegisterControlClass("Edit", EditProc, kOwnExtra, CS_DBLCLKS); });

}  // namespace
}  // namespace nrv
