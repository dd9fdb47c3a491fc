// The dialog manager: dialog windows made from templates, the dialog procedure and its default
// handling, modal loops, keyboard navigation between controls.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/base/case_fold.h"
#include "platform/gdi32/gdi_objects.h"
#include "platform/include/dialogs.h"
#include "platform/include/nrv/dialog_template_facts.h"
#include "platform/include/threads.h"
#include "platform/user32/controls/dialog_manager.h"
#include "platform/user32/controls/system_classes.h"
#include "platform/user32/windows/resource_script.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

// What the dialog manager keeps for each dialog; the font its template asked for is the window's
// own (WindowRecord::ownFont), deleted with it.
struct ModalEnd {
    bool ended = false;
    INT_PTR result = 0;
};

struct DialogState : ClassState {
    HFONT font = nullptr;
    SIZE units{4, 8};  // base units: pixels per 4 dialog units across, per 8 down
    // EndDialog stores the end here as well as in `modal`, because it may be called during
    // WM_INITDIALOG, before RunModalDialog has set that pointer.
    bool ended = false;
    INT_PTR result = 0;
    // Where the modal loop running the dialog waits for its end: EndDialog tells it there too,
    // so a dialog that destroys itself right after EndDialog still ends its loop with its result.
    ModalEnd* modal = nullptr;
    // Noted by IsDialogMessage after a dispatched message and used when the dialog itself gets the
    // focus. The control may have been destroyed since, so it is checked with IsWindow before use.
    HWND lastFocus = nullptr;
    HWND disabledOwner = nullptr;  // the owner a modal loop disabled, until it is enabled again
};

template <class F>
auto WithState(HWND hwnd, F f) {
    return WithClassState<DialogState>(hwnd, f);
}

// A live dialog of this process: one that is gone is none, whatever is asked of it later.
bool IsDialog(HWND hwnd) {
    return HasClassState<DialogState>(hwnd);
}

// Carries the dialog procedure from Create into DialogWindowProc, since the creation parameter
// already holds the caller's value. Being per thread, it keeps dialogs made at the same time on
// two threads apart.
thread_local DLGPROC t_creatingProc = nullptr;

// Measures the font in pixels: the rounded average letter width, and the full text height. A null
// font means the system font.
SIZE BaseUnitsOf(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32(dc, letters, 52, &size);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    // Dividing by 26 gives twice the average of the 52 letters, so adding 1 before halving rounds
    // to nearest: a width of 338 gives 13, then 14 / 2 = 7.
    return SIZE{(size.cx / 26 + 1) / 2, tm.tmHeight};
}

// A rectangle of dialog units in pixels, each corner rounded (MapDialogRect).
RECT CornersToPixels(SIZE units, RECT r) {
    return RECT{MulDiv(r.left, units.cx, 4), MulDiv(r.top, units.cy, 8),
                MulDiv(r.right, units.cx, 4), MulDiv(r.bottom, units.cy, 8)};
}

// A template's place in pixels: its position and its size each rounded, as Windows' dialog
// manager makes a dialog and its controls.
RECT ToPixels(SIZE units, int x, int y, int cx, int cy) {
    // Rounding the size by itself keeps controls of equal size equal wherever they stand. With
    // units.cx = 6, x = 1 and cx = 1 give left 2 and width 2, whereas CornersToPixels turns the
    // same span, 1 to 2, into 2 to 3, a width of 1.
    const int left = MulDiv(x, units.cx, 4), top = MulDiv(y, units.cy, 8);
    return RECT{left, top, left + MulDiv(cx, units.cx, 4), top + MulDiv(cy, units.cy, 8)};
}

bool IsClass(HWND hwnd, const char* name) {
    char cls[64];
    GetClassName(hwnd, cls, sizeof cls);
    return NamesEqualNoCase(cls, name);
}

// A control the keyboard can reach: shown (whether or not its dialog is yet) and enabled.
bool Navigable(HWND control) {
    auto style = static_cast<DWORD>(GetWindowLongPtr(control, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The tab stops of a dialog in order, those of its control parents (property pages) in their
// place.
void CollectTabStops(HWND container, std::vector<HWND>& stops) {
    for (HWND child : ChildWindows(container)) {
        // A hidden or disabled page is skipped together with everything in it.
        if (!Navigable(child)) continue;
        // A control parent is never a stop itself; its children take its place in the order.
        if (GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            CollectTabStops(child, stops);
        else if (GetWindowLongPtr(child, GWL_STYLE) & WS_TABSTOP)
            stops.push_back(child);
    }
}

// Looks at direct children only and returns the first match, or null. The mask is needed because
// button types are numbers in the low style bits, not separate flags.
HWND DefaultButton(HWND dialog) {
    for (HWND child : ChildWindows(dialog))
        if (IsClass(child, "Button") && (static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE)) &
                                         BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return child;
    return nullptr;
}

// Classes drawn with the sunken client edge of the era's 3-D dialogs instead of a flat border.
// A dialog's controls do not tell it of their making and ending (WM_PARENTNOTIFY), as on Windows.
DWORD ThreeDExStyle(const ControlTemplate& c, DWORD& style) {
    DWORD ex = c.exStyle | WS_EX_NOPARENTNOTIFY;
    bool framed = NamesEqualNoCase(c.className, "EDIT") ||
                  NamesEqualNoCase(c.className, "LISTBOX") ||
                  NamesEqualNoCase(c.className, "SysTreeView32") ||
                  NamesEqualNoCase(c.className, "msctls_progress32");
    if (framed && (style & WS_BORDER)) {
        // `style` is changed for the caller too, which must create the control with the new value;
        // otherwise the flat border would be drawn along with the sunken edge.
        style &= ~static_cast<DWORD>(WS_BORDER);
        ex |= WS_EX_CLIENTEDGE;
    }
    if (NamesEqualNoCase(c.className, "STATIC") && (style & SS_SUNKEN)) ex |= WS_EX_STATICEDGE;
    return ex;
}

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The procedure moves into the window's own slot at WM_NCCREATE, so it sees this message and
    // those after it. Clearing the variable at once keeps a dialog created from inside the
    // procedure from picking it up.
    if (message == WM_NCCREATE && t_creatingProc) {
        SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(t_creatingProc));
        t_creatingProc = nullptr;
    }
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
    if (proc) {
        // Cleared before each call, so a procedure that handles a message without setting a result
        // answers 0 and not what an earlier message left.
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(hwnd, message, wParam, lParam);
        if (handled) {
            // These answer with the procedure's own result; the rest through DWLP_MSGRESULT.
            bool direct = message == WM_INITDIALOG ||
                          (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
            return direct ? handled : GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
        }
    }
    // Reached when the procedure returned 0 or none is set.
    return DefDlgProc(hwnd, message, wParam, lParam);
}

void RegisterDialogClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DialogWindowProc;
    // Reserves the DWLP_ slots that DialogWindowProc reads and writes.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
}
const bool kDialogClass = AddSystemClassProvider(RegisterDialogClass);

void FocusControl(HWND control) {
    SetFocus(control);
    // Controls that report DLGC_HASSETSEL, such as edit fields, get all their text selected, so
    // that typing replaces it.
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, -1);
}

// Returns null when the template sets no font, and BaseUnitsOf then measures the system font. The
// caller owns the result and must delete it or pass it on.
HFONT TemplateFont(const DialogTemplate& t) {
    if (!(t.style & DS_SETFONT)) return nullptr;
    // Points become pixels at 96 per inch, so 8 points give 8 * 96 / 72, rounded to 11. The
    // negative sign asks for that character height and not a cell height.
    return CreateFont(-MulDiv(t.fontPoints, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0,
                      0, 0, 0, t.fontFace.c_str());
}

std::optional<DialogTemplate> ProgramTemplate(LPCSTR name) {
    const std::string key = ResourceKey(name);
    auto resources = ProgramResources("dialogs", key);
    if (!resources) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    return DialogFromResources(*resources, key);
}

// Builds the dialog hidden, adds its controls, sends WM_INITDIALOG and only then shows it. Returns
// null if the window or a required control can't be made, or if the dialog was destroyed during
// initialisation.
HWND Create(const DialogTemplate& t, HINSTANCE instance, HWND parent, DLGPROC proc, LPARAM param) {
    // The font comes first because it fixes the base units, and the size of the dialog and its
    // controls depends on those.
    HFONT font = TemplateFont(t);
    SIZE units = BaseUnitsOf(font);
    RECT client = ToPixels(units, 0, 0, t.cx, t.cy);
    // As Windows makes a dialog of a program written for it: in 3-D, and with the modal frame's
    // extended style when the template asks for that frame.
    DWORD style = (t.style | DS_3DLOOK) & ~static_cast<DWORD>(WS_VISIBLE);
    DWORD exStyle = t.exStyle | ((t.style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0) |
                    ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    RECT frame = client;
    // The template gives the client size; this grows it by the frame and caption so that the
    // controls keep their full room.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    POINT origin{MulDiv(t.x, units.cx, 4), MulDiv(t.y, units.cy, 8)};
    // A child dialog is placed in its parent's client coordinates already; any other needs the
    // same point in screen coordinates.
    if (!(style & WS_CHILD)) ClientToScreen(parent, &origin);
    int w = frame.right - frame.left, h = frame.bottom - frame.top;
    if (t.style & DS_CENTER)
        origin =
            POINT{(GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2};
    t_creatingProc = proc;
    HWND dialog = CreateWindowEx(exStyle, WC_DIALOG, t.caption.c_str(), style, origin.x, origin.y,
                                 w, h, parent, nullptr, instance, reinterpret_cast<LPVOID>(param));
    // If creation failed before WM_NCCREATE, the procedure would still be waiting here and the
    // next dialog on this thread would take it.
    t_creatingProc = nullptr;
    if (!dialog) {
        // No window has taken over the font yet, so it is deleted here. Once the record below
        // holds it, it goes with the window, which is why the later failure path does not delete
        // it.
        if (font) DeleteObject(font);
        return nullptr;
    }
    if (auto record = FindWindowRecord(dialog)) *record->ownFont.Lock() = font;
    WithState(dialog, [&](DialogState& s) {
        s.font = font;
        s.units = units;
        return 0;
    });
    SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const ControlTemplate& c : t.controls) {
        DWORD controlStyle = c.style;
        DWORD ex = ThreeDExStyle(c, controlStyle);
        RECT r = ToPixels(units, c.x, c.y, c.cx, c.cy);
        HWND control =
            CreateWindowEx(ex, c.className.c_str(), c.text.c_str(), controlStyle, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, dialog,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(static_cast<UINT>(c.id))),
                           instance, nullptr);
        // One control that can't be created gives up the whole dialog, unless the template has
        // DS_NOFAILCREATE, in which case it is left out.
        if (!control && !(t.style & DS_NOFAILCREATE)) {
            DestroyWindow(dialog);
            return nullptr;
        }
        if (control) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer asks the manager to set the focus; a procedure that has placed it itself
    // returns FALSE. The procedure may also destroy the control or the dialog, hence the IsWindow
    // checks from here on.
    if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first &&
        IsWindow(first))
        FocusControl(first);
    if (IsWindow(dialog) && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

// The letter after a push button's & mark presses it, while the focus is on a button (which
// takes no characters itself), as in a message box: S for "&Sim", N for "&Não".
bool PressMnemonic(HWND dialog, const MSG& msg) {
    HWND focus = GetFocus();
    LRESULT code =
        focus ? SendMessage(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
    // In an edit field the letter is text, so the search goes ahead only when the focus is on a
    // button that does not ask for characters.
    if (!(code & DLGC_BUTTON) || (code & DLGC_WANTCHARS)) return false;
    unsigned char wanted = FoldCaseByte(static_cast<unsigned char>(msg.wParam));
    for (HWND child : ChildWindows(dialog)) {
        if (!IsClass(child, "Button") || !Navigable(child)) continue;
        DWORD type = static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE)) & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) continue;
        char text[128] = {};
        GetWindowText(child, text, sizeof text);
        const char* mark = std::strchr(text, '&');
        // Only the first & is looked at: "&Save" answers to S in either case, while a doubled &&
        // or an & at the very end gives no mnemonic.
        if (mark && mark[1] && mark[1] != '&' &&
            FoldCaseByte(static_cast<unsigned char>(mark[1])) == wanted) {
            SendMessage(child, BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}

// The owner takes input again before the dialog goes, so that activation can pass back to it.
void EnableDisabledOwner(HWND dialog) {
    // Taking the handle out of the state makes this safe to repeat: EndDialog calls it first, and
    // RunModalDialog's later call finds null and does nothing.
    HWND owner =
        WithState(dialog, [](DialogState& s) { return std::exchange(s.disabledOwner, nullptr); });
    if (owner) EnableWindow(owner, TRUE);
}

// Returns true when the key has been used up, and false when it should be dispatched to the
// focused control as usual. The control is asked first, so it can keep keys the dialog would
// otherwise take.
bool HandleDialogKey(HWND dialog, const MSG& msg) {
    HWND focus = GetFocus();
    LRESULT code =
        focus ? SendMessage(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
    switch (msg.wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB) return false;
            // GetKeyState is negative while the key is down, so Shift+Tab goes backwards.
            BOOL back = GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE;
            if (HWND next = GetNextDlgTabItem(dialog, focus, back)) FocusControl(next);
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            // Controls that use the arrows themselves, like the combo box, keep them; for the
            // others the arrows move within the group.
            if (code & DLGC_WANTARROWS) return false;
            bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            if (HWND next = GetNextDlgGroupItem(dialog, focus, back)) FocusControl(next);
            return true;
        }
        case VK_RETURN: {
            int id = IDOK;
            HWND button = nullptr;
            // A focused push button takes Enter ahead of the dialog's default button. With
            // neither, the command is IDOK with a null button handle.
            if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                button = focus;
                id = GetDlgCtrlID(focus);
            } else if (LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                       HIWORD(def) == DC_HASDEFID) {
                id = LOWORD(def);
                button = GetDlgItem(dialog, id);
            }
            // A disabled button swallows Enter: no command is sent, and the key does not reach the
            // focused control either.
            if (button && !IsWindowEnabled(button)) return true;
            // A button of a control parent (a property page) tells its own parent.
            HWND owner = button ? GetParent(button) : dialog;
            SendMessage(owner ? owner : dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button));
            return true;
        }
        case VK_ESCAPE:
            // Sent even if the dialog has no IDCANCEL control, in which case lParam is null.
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return true;
        default:
            return false;
    }
}

}  // namespace
}  // namespace nrv

using nrv::WithState;

// Supplies the standard behaviour for what the dialog procedure leaves unhandled. Several cases
// send a new message to the dialog itself, which passes through the procedure first and so gives
// it a say.
LRESULT DefDlgProc(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_ERASEBKGND: {
            auto hdc = reinterpret_cast<HDC>(wParam);
            // The procedure can choose the background by answering WM_CTLCOLORDLG; with no brush
            // from there, the button face colour is used.
            auto brush = reinterpret_cast<HBRUSH>(
                SendMessage(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
            RECT client{};
            GetClientRect(hDlg, &client);
            FillRect(hdc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_CLOSE:
            // Closing becomes a cancel command and nothing is destroyed here, so the procedure
            // decides whether the dialog ends.
            SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
            return 0;
        case WM_SETFONT:
            WithState(hDlg, [&](nrv::DialogState& s) {
                s.font = reinterpret_cast<HFONT>(wParam);
                return 0;
            });
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(
                WithState(hDlg, [](nrv::DialogState& s) { return s.font; }));
        case DM_GETDEFID: {
            HWND button = nrv::DefaultButton(hDlg);
            // The id goes in the low word and DC_HASDEFID in the high word; 0 means there is no
            // default button.
            return button ? MAKELONG(GetDlgCtrlID(button), DC_HASDEFID) : 0;
        }
        case DM_SETDEFID: {
            for (HWND child : nrv::ChildWindows(hDlg)) {
                if (!nrv::IsClass(child, "Button")) continue;
                auto style = static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE));
                DWORD type = style & BS_TYPEMASK;
                if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) continue;
                // The button with this id becomes the default and the other push buttons become
                // plain, so Enter has one target among them. Check boxes and other button types
                // were skipped above, since writing a push button type would change what they are.
                DWORD wanted = GetDlgCtrlID(child) == static_cast<int>(wParam) ? BS_DEFPUSHBUTTON
                                                                               : BS_PUSHBUTTON;
                // Buttons already of the right type get no message and so no needless redraw.
                if (wanted != type)
                    SendMessage(child, BM_SETSTYLE, (style & ~BS_TYPEMASK) | wanted, TRUE);
            }
            return TRUE;
        }
        case WM_NEXTDLGCTL: {
            // With a nonzero low word in lParam, wParam is the control itself; otherwise wParam is
            // a direction, nonzero for the previous tab stop and 0 for the next.
            HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
            if (target) nrv::FocusControl(target);
            return 0;
        }
        case WM_SETFOCUS: {
            HWND last = WithState(hDlg, [](nrv::DialogState& s) { return s.lastFocus; });
            if (!last || !IsWindow(last)) last = GetNextDlgTabItem(hDlg, nullptr, FALSE);
            // Plain SetFocus and not FocusControl, so returning to the dialog does not select an
            // edit field's whole text again.
            if (last) SetFocus(last);
            return 0;
        }
        default:
            return DefWindowProc(hDlg, Msg, wParam, lParam);
    }
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    auto t = nrv::ProgramTemplate(lpTemplateName);
    if (!t) return nullptr;
    return nrv::Create(*t, hInstance, hWndParent, lpDialogFunc, dwInitParam);
}

BOOL nrv::GetDialogTemplateFacts(LPCSTR lpTemplateName, DialogTemplateFacts* facts) {
    auto t = ProgramTemplate(lpTemplateName);
    if (!t || !facts) return FALSE;
    // The font is needed just long enough to measure the units; no window takes it over, so it is
    // deleted straight away.
    HFONT font = TemplateFont(*t);
    SIZE units = BaseUnitsOf(font);
    if (font) DeleteObject(font);
    RECT client = ToPixels(units, 0, 0, t->cx, t->cy);
    *facts = DialogTemplateFacts{t->caption, t->style,      SIZE{client.right, client.bottom},
                                 units,      t->fontPoints, t->fontFace};
    return TRUE;
}

HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                  DLGPROC lpDialogFunc) {
    return CreateDialogParam(hInstance, lpTemplateName, hWndParent, lpDialogFunc, 0);
}

namespace nrv {

// Runs a message loop until EndDialog is called, the dialog is destroyed or the application quits,
// then destroys what is left of the dialog. The result is -1 if there was no dialog to run, and 0
// if it went away without EndDialog.
INT_PTR RunModalDialog(HWND dialog, HWND owner) {
    if (!dialog) return -1;
    // An owner that was disabled beforehand is not ours to enable again, so it is neither noted
    // nor touched afterwards.
    bool disabledHere = owner && IsWindowEnabled(owner);
    if (disabledHere) EnableWindow(owner, FALSE);
    ModalEnd end;
    WithState(dialog, [&](DialogState& s) {
        if (disabledHere) s.disabledOwner = owner;
        end = ModalEnd{s.ended, s.result};  // ended already in WM_INITDIALOG
        // Points at a local variable of this function, which outlives the window's state but not
        // this call; it is cleared again after the loop.
        s.modal = &end;
        return 0;
    });
    // A dialog that ended itself in WM_INITDIALOG is never shown, and the loop below does not
    // start.
    if (!end.ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    MSG msg{};
    while (!end.ended && IsWindow(dialog)) {
        // Messages for all windows of the thread are fetched, not just the dialog's. Those
        // IsDialogMessage declines are dispatched as usual, so other windows keep working
        // meanwhile.
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the application's loop ends too
            break;
        }
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    WithState(dialog, [](DialogState& s) { return s.modal = nullptr; });
    // Must come before DestroyWindow: with the owner still disabled, activation could not pass
    // back to it.
    EnableDisabledOwner(dialog);
    // A dialog destroyed without EndDialog took its note with it.
    if (disabledHere && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return end.result;
}

HWND CreateDialogFromTemplate(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
    return Create(t, nullptr, owner, proc, param);
}

INT_PTR DialogBoxFromTemplate(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
    return RunModalDialog(CreateDialogFromTemplate(t, owner, proc, param), owner);
}

}  // namespace nrv

INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return nrv::RunModalDialog(
        CreateDialogParam(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam),
        hWndParent);
}

INT_PTR DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                  DLGPROC lpDialogFunc) {
    return DialogBoxParam(hInstance, lpTemplateName, hWndParent, lpDialogFunc, 0);
}

// Records the end and hides the dialog but does not destroy it, so the procedure may go on using
// the window until it returns. RunModalDialog sees the flag after the current message and destroys
// it; a dialog without a modal loop has to be destroyed by its creator.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    if (!nrv::IsDialog(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WithState(hDlg, [&](nrv::DialogState& s) {
        s.ended = true;
        s.result = nResult;
        if (s.modal) *s.modal = nrv::ModalEnd{true, nResult};
        return 0;
    });
    nrv::EnableDisabledOwner(hDlg);
    ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

// TRUE means the message has been dealt with, including any translation and dispatch, so the
// caller must not dispatch it again. FALSE means it belongs to a window outside this dialog.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !hDlg || (lpMsg->hwnd != hDlg && !nrv::IsDescendantWindow(lpMsg->hwnd, hDlg)))
        return FALSE;
    if (lpMsg->message == WM_KEYDOWN && nrv::HandleDialogKey(hDlg, *lpMsg)) return TRUE;
    if (lpMsg->message == WM_CHAR && nrv::PressMnemonic(hDlg, *lpMsg)) return TRUE;
    // Tab, Enter and Esc as characters are dropped unless the focused control asks for characters
    // or all keys, because they act as dialog keys and not as text.
    if (lpMsg->message == WM_CHAR &&
        (lpMsg->wParam == '\t' || lpMsg->wParam == '\r' || lpMsg->wParam == 0x1B)) {
        HWND focus = GetFocus();
        LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, lpMsg->wParam,
                                           reinterpret_cast<LPARAM>(lpMsg))
                             : 0;
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS))) return TRUE;
    }
    TranslateMessage(lpMsg);
    DispatchMessage(lpMsg);
    // Looked up after the dispatch, because the message may have moved the focus, as a click does.
    // Focus outside the dialog leaves the last note in place.
    if (HWND focus = GetFocus(); focus && nrv::IsDescendantWindow(focus, hDlg))
        WithState(hDlg, [&](nrv::DialogState& s) {
            s.lastFocus = focus;
            return 0;
        });
    return TRUE;
}

// Searches direct children only, so controls on a property page must be looked up through that
// page. If ids repeat, the first child wins.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    for (HWND child : nrv::ChildWindows(hDlg))
        if (GetDlgCtrlID(child) == nIDDlgItem) return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    return static_cast<int>(static_cast<INT>(GetWindowLongPtr(hWnd, GWLP_ID)));
}

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowText(item, lpString) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) {
        // Leaves the caller an empty string, not old buffer content, when there is no such
        // control.
        if (lpString && cchMax > 0) *lpString = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, lpString, cchMax));
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    // The same bits read either way: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // not.
    std::string text = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
    return SetDlgItemText(hDlg, nIDDlgItem, text.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    char text[64];
    // A missing control leaves the text empty, which then fails to convert and reports FALSE with
    // 0.
    GetDlgItemText(hDlg, nIDDlgItem, text, sizeof text);
    char* end = nullptr;
    const char* start = text;
    while (*start == ' ') ++start;
    long long value = std::strtoll(start, &end, 10);
    // Converting to 64 bits first lets numbers too large for the result be seen and refused. " 42
    // " gives 42; "42x" and an empty field fail, as does "-5" when bSigned is FALSE.
    bool ok = end != start && (bSigned || value >= 0) &&
              value <= (bSigned ? INT32_MAX : UINT32_MAX) && value >= (bSigned ? INT32_MIN : 0);
    while (ok && *end == ' ') ++end;
    ok = ok && *end == '\0';
    if (lpTranslated) *lpTranslated = ok ? TRUE : FALSE;
    // A failure and a real 0 return the same value; only lpTranslated tells them apart.
    return ok ? static_cast<UINT>(value) : 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessage(item, Msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (!item) return FALSE;
    SendMessage(item, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    return static_cast<UINT>(SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> stops;
    nrv::CollectTabStops(hDlg, stops);
    // With no tab stops the caller gets back what it passed in, so a null start gives null.
    if (stops.empty()) return hCtl;
    auto at = std::find(stops.begin(), stops.end(), hCtl);
    // A start that is not a stop, null included, enters at the front, or at the back when going
    // backwards.
    if (at == stops.end()) return bPrevious ? stops.back() : stops.front();
    std::size_t i = static_cast<std::size_t>(at - stops.begin());
    // Wraps at both ends. Adding the size before subtracting keeps the unsigned index from going
    // below zero: from 0 of 3 backwards, (0 + 3 - 1) % 3 = 2.
    return bPrevious ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    // A group lies among siblings: those of a control parent's own controls are its children.
    HWND parent = hCtl ? GetParent(hCtl) : nullptr;
    std::vector<HWND> children =
        nrv::ChildWindows(parent && nrv::IsDescendantWindow(parent, hDlg) ? parent : hDlg);
    auto at = std::find(children.begin(), children.end(), hCtl);
    // Null, or a control that is not among these siblings, has no group to move in.
    if (at == children.end()) return nullptr;
    // The group runs from a control with WS_GROUP up to the next one with it.
    auto begin = at;
    while (begin != children.begin() && !(GetWindowLongPtr(*begin, GWL_STYLE) & WS_GROUP)) --begin;
    auto end = at + 1;
    while (end != children.end() && !(GetWindowLongPtr(*end, GWL_STYLE) & WS_GROUP)) ++end;
    std::vector<HWND> group;
    // The starting control is kept even when it is hidden or disabled, so the search below finds
    // it and the group is never empty. A control alone in its group gets itself back.
    for (auto it = begin; it != end; ++it)
        if (*it == hCtl || nrv::Navigable(*it)) group.push_back(*it);
    auto i = static_cast<std::size_t>(std::find(group.begin(), group.end(), hCtl) - group.begin());
    return bPrevious ? group[(i + group.size() - 1) % group.size()] : group[(i + 1) % group.size()];
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    if (!lpRect || !nrv::IsDialog(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Uses the units measured when the dialog was created, so the result matches the scale its
    // controls were laid out with.
    SIZE units = WithState(hDlg, [](nrv::DialogState& s) { return s.units; });
    *lpRect = nrv::CornersToPixels(units, *lpRect);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    // Measured once, on the first call, from the system font; a dialog whose template sets its own
    // font can have other units, which MapDialogRect uses.
    static const SIZE units = nrv::BaseUnitsOf(nullptr);
    return MAKELONG(units.cx, units.cy);
}
