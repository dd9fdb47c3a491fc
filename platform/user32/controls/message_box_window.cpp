/*
 * Shows a message box as a dialog built in memory and hands back which button answered it. The
 * flags are turned into a button list and a default button, and from these into a template whose
 * controls have no size. While the dialog is being created, its procedure measures the texts and
 * places everything, so the box is already laid out when it is first shown. One state record on
 * the runner's stack links the two sides: the window keeps a pointer to it, the procedure writes
 * the outcome there, and the runner reads it once the modal loop returns.
 */
#include "platform/user32/controls/message_box_window.h"

#include <algorithm>

#include "platform/include/dialogs.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/controls/dialog_manager.h"
#include "platform/user32/remote/window_requests.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// The layout, in pixels of the box's 8-point MS Sans Serif.
constexpr int kMargin = 11;       // around the contents, and between them and the buttons
constexpr int kIconSize = 32;     // the system icons
constexpr int kTextGap = 16;      // between the icon and the text
constexpr int kButtonWidth = 75;  // at least: a wider text widens its button
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kButtonPadding = 8;  // each side of a button's text
constexpr int kCloseBoxRoom = 24;  // the caption's close box, beside its text

// These identifiers differ from those of the buttons, so a WM_COMMAND carrying one of them can
// never pass for an answer.
constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;

// Lives in RunMessageBoxWindow's frame and is reached from the window through DWLP_USER, so it
// must outlast the window.
struct BoxState {
    std::vector<MessageBoxButton> buttons;
    int defaultButton = IDOK;
    MessageBoxOutcome outcome;
};

// The system icon a box shows, by number; 0 for none.
int IconNumber(UINT type) {
    // The icon is a value within the mask, not a set of independent bits: MB_ICONEXCLAMATION
    // (0x30) contains the bits of both MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20), so the
    // masked value has to be compared whole.
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return 32513;
        case MB_ICONQUESTION:
            return 32514;
        case MB_ICONEXCLAMATION:
            return 32515;
        case MB_ICONASTERISK:
            return 32516;
        default:
            return 0;
    }
}

// A box with a cancel button, or with OK alone, may be closed: the close box and Escape answer
// with that button; the others must be answered with one of theirs.
std::optional<int> CloseAnswer(const BoxState& state) {
    for (const MessageBoxButton& b : state.buttons)
        if (b.id == IDCANCEL) return IDCANCEL;
    if (state.buttons.size() == 1) return state.buttons.front().id;
    return std::nullopt;
}

// Positions and sizes stay zero because LayOut sets them from measured text. WS_VISIBLE is left
// out of the box's style, so nothing shows before RunMessageBoxWindow calls ShowWindow.
DialogTemplate BoxTemplate(const MessageBoxShowing& box, const BoxState& state) {
    DialogTemplate t;
    // MessageBoxProc puts the same question to CloseAnswer, so the close box is present exactly
    // when a cancel command would be accepted.
    bool closable = CloseAnswer(state).has_value();
    t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | (closable ? WS_SYSMENU : 0);
    if (box.type & (MB_TOPMOST | MB_SYSTEMMODAL)) t.exStyle |= WS_EX_TOPMOST;
    t.caption = box.caption;
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // "#" and a number is the text form of a numeric resource name: MB_ICONHAND gives "#32513".
    // Without an icon no control is made, and LayOut notices this by GetDlgItem returning null.
    if (int icon = IconNumber(box.type))
        t.controls.push_back(
            {kIconId, "STATIC", "#" + std::to_string(icon), 0, 0, 0, 0, child | SS_ICON, 0});
    // SS_NOPREFIX shows an & in the message as it is; LayOut measures with DT_NOPREFIX to match.
    t.controls.push_back(
        {kTextId, "STATIC", box.text, 0, 0, 0, 0, child | SS_LEFT | SS_NOPREFIX, 0});
    bool first = true;
    for (const MessageBoxButton& b : state.buttons) {
        // Only the first button starts a group, which keeps the whole row together as one group
        // for the arrow keys.
        DWORD style = child | WS_TABSTOP |
                      (b.id == state.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                      (first ? static_cast<DWORD>(WS_GROUP) : 0);
        t.controls.push_back({b.id, "BUTTON", b.text, 0, 0, 0, 0, style, 0});
        first = false;
    }
    return t;
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// A mark takes no room when drawn, so "&Repetir" is measured as "Repetir".
std::string WithoutMarks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

// Windows 95's layout: the icon at the top left, the text beside it wrapped at 5/8 of the
// screen's width (and centred on the icon when shorter), the buttons in a centred row below;
// the box as wide as its text, its buttons and its caption need, in the middle of the screen.
void LayOut(HWND box, const BoxState& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Measuring needs the font the dialog draws with, or the wrapped lines would not fit the
    // rectangle computed for them.
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(box, WM_GETFONT, 0, 0)));
    HWND textWindow = GetDlgItem(box, kTextId);
    char text[4096] = {};
    GetWindowText(textWindow, text, sizeof text);
    // On a 640-pixel screen the text wraps at 400. DT_CALCRECT draws nothing: it sets the bottom
    // to the height needed and pulls the right edge in when the lines are narrower.
    RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) * 5 / 8, 0};
    DrawText(dc, text, -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    std::vector<int> widths;
    for (const MessageBoxButton& b : state.buttons)
        widths.push_back(
            std::max(kButtonWidth, TextWidth(dc, WithoutMarks(b.text)) + 2 * kButtonPadding));
    // The caption is measured in bold, unlike the contents. A negative height asks for the height
    // of the characters, not of the whole cell.
    HFONT bold =
        CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ normal = SelectObject(dc, bold);
    char caption[512] = {};
    GetWindowText(box, caption, sizeof caption);
    int captionWidth = TextWidth(dc, caption) + kCloseBoxRoom;
    // A font must not be deleted while it is selected into a device context, so the dialog's font
    // goes back first.
    SelectObject(dc, normal);
    DeleteObject(bold);
    DeleteDC(dc);

    HWND icon = GetDlgItem(box, kIconId);
    int textLeft = icon ? kMargin + kIconSize + kTextGap : kMargin;
    int textWidth = textRect.right - textRect.left;
    // An empty message still takes up one line.
    int textHeight = std::max<int>(textRect.bottom - textRect.top, tm.tmHeight);
    int contents = std::max(icon ? kIconSize : 0, textHeight);
    int textTop = kMargin + (contents - textHeight) / 2;
    // Starting one gap below zero cancels the gap added after the last button: two buttons of 75
    // give -6 + 81 + 81 = 156.
    int row = -kButtonGap;
    for (int w : widths) row += w + kButtonGap;
    int clientWidth = std::max({textLeft + textWidth + kMargin, row + 2 * kMargin, captionWidth});
    int buttonsTop = kMargin + contents + kMargin;
    int clientHeight = buttonsTop + kButtonHeight + kMargin;

    if (icon) MoveWindow(icon, kMargin, kMargin, kIconSize, kIconSize, FALSE);
    MoveWindow(textWindow, textLeft, textTop, textWidth, textHeight, FALSE);
    int x = (clientWidth - row) / 2;
    for (std::size_t i = 0; i < state.buttons.size(); ++i) {
        MoveWindow(GetDlgItem(box, state.buttons[i].id), x, buttonsTop, widths[i], kButtonHeight,
                   FALSE);
        x += widths[i] + kButtonGap;
    }
    // The sizes so far are of the client area; this adds the frame and caption. Left and top
    // become negative, so the outer size is taken as a difference.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtr(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtr(box, GWL_EXSTYLE)));
    int w = frame.right - frame.left, h = frame.bottom - frame.top;
    MoveWindow(box, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, FALSE);
}

BoxState* StateOf(HWND box) {
    return reinterpret_cast<BoxState*>(GetWindowLongPtr(box, DWLP_USER));
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* state = reinterpret_cast<BoxState*>(lParam);
            // Stored before the layout and the focus change, so that a command arriving during
            // either finds its state.
            SetWindowLongPtr(box, DWLP_USER, lParam);
            LayOut(box, *state);
            SetFocus(GetDlgItem(box, state->defaultButton));
            // FALSE tells the dialog manager that the focus is already set; TRUE would let it move
            // the focus to its own choice, not the default button.
            return FALSE;
        }
        case WM_COMMAND: {
            BoxState* state = StateOf(box);
            if (!state) return FALSE;
            int id = LOWORD(wParam);
            // Escape and the close box come as Cancel.
            if (id == IDCANCEL) {
                // With OK alone, Cancel turns into IDOK. With Yes and No there is no such answer,
                // so the command is swallowed and the box stays open.
                auto answer = CloseAnswer(*state);
                if (!answer) return TRUE;
                id = *answer;
            }
            bool ours = std::any_of(state->buttons.begin(), state->buttons.end(),
                                    [&](const MessageBoxButton& b) { return b.id == id; });
            if (!ours) return FALSE;
            state->outcome.button = id;
            // When no input action is current, the answer is credited to "display".
            std::string action = CurrentInputAction();
            state->outcome.answeredBy = action.empty() ? "display" : action;
            EndDialog(box, id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// MB_TASKMODAL without an owner: every enabled top-level window of the thread is disabled while
// the box is open. Gives those it disabled.
std::vector<HWND> DisableThreadWindows(HWND box) {
    std::vector<HWND> disabled;
    for (HWND w : WindowsOfThread(GetCurrentThreadId())) {
        // Windows that were already disabled are left off the list, so re-enabling the list later
        // does not enable something the application had turned off.
        if (w == box || (GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD) || !IsWindowEnabled(w))
            continue;
        EnableWindow(w, FALSE);
        disabled.push_back(w);
    }
    return disabled;
}

}  // namespace

std::vector<MessageBoxButton> MessageBoxButtons(UINT uType) {
    // The \xE3 is the Windows-1252 code of the a with tilde; the escape ends there because the
    // following o is not a hexadecimal digit.
    static const MessageBoxButton kOk{IDOK, "OK"}, kCancel{IDCANCEL, "Cancelar"},
        kAbort{IDABORT, "&Anular"}, kRetry{IDRETRY, "&Repetir"}, kIgnore{IDIGNORE, "&Ignorar"},
        kYes{IDYES, "&Sim"}, kNo{IDNO, "&N\xE3o"};
    switch (uType & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {kOk, kCancel};
        case MB_ABORTRETRYIGNORE:
            return {kAbort, kRetry, kIgnore};
        case MB_YESNOCANCEL:
            return {kYes, kNo, kCancel};
        case MB_YESNO:
            return {kYes, kNo};
        case MB_RETRYCANCEL:
            return {kRetry, kCancel};
        default:
            return {kOk};
    }
}

std::optional<MessageBoxOutcome> RunMessageBoxWindow(const MessageBoxShowing& box,
                                                     const std::function<void(HWND)>& shown) {
    BoxState state;
    state.buttons = MessageBoxButtons(box.type);
    state.defaultButton = DefaultMessageBoxButton(box.type);
    // An owner not in the window table counts as none, which also lets MB_TASKMODAL take effect; a
    // child window is replaced by its top-level ancestor.
    HWND owner = box.owner && FindWindowRecord(box.owner) ? TopLevelAncestor(box.owner) : nullptr;
    HWND window = CreateDialogFromTemplate(BoxTemplate(box, state), owner, MessageBoxProc,
                                           reinterpret_cast<LPARAM>(&state));
    if (!window) return std::nullopt;
    ShowWindow(window, SW_SHOWNORMAL);
    if (box.type & MB_SETFOREGROUND) SetForegroundWindow(window);
    UpdateWindow(window);
    shown(window);
    // The preset button is reported as given, without a check against the box's buttons, and
    // answeredBy stays empty for the caller. SHOWN has already been called by then.
    if (box.answer) {
        DestroyWindow(window);
        state.outcome.button = *box.answer;
        return state.outcome;
    }
    std::vector<HWND> disabled;
    if (!owner && (box.type & MB_TASKMODAL)) disabled = DisableThreadWindows(window);
    RunModalDialog(window, owner);
    for (HWND w : disabled) EnableWindow(w, TRUE);
    // No button has the identifier 0, so it still being there means MessageBoxProc never recorded
    // an answer.
    if (state.outcome.button == 0) state.outcome.answeredBy = "nobody";
    return state.outcome;
}

}  // namespace nrv
