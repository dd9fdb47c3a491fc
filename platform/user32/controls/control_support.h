// What every standard control does the same way: its font (WM_SETFONT/WM_GETFONT, kept in the
// first of its extra values), the colours its parent chooses (WM_CTLCOLOR*), notifying its
// parent (WM_COMMAND), and a context that paints with all of that.
#pragma once

#include <string>

#include "platform/include/dialogs.h"

namespace nrv {

// Extra values every control class reserves, after which a control keeps its own.
constexpr int kControlFontIndex = 0;
constexpr int kControlExtra = 8;

HFONT ControlFont(HWND control);
// WM_SETFONT and WM_GETFONT; false for other messages.
bool HandleFontMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Asks the parent for the colours (WM_CTLCOLORSTATIC, ...); the brush to fill with.
HBRUSH ControlColors(HWND control, HDC dc, UINT ctlColorMessage);
void NotifyParent(HWND control, WORD code);
std::string WindowText(HWND hwnd);
DWORD WindowStyle(HWND hwnd);
RECT ClientRectOf(HWND hwnd);

// BeginPaint with the control's font selected; EndPaint when it goes.
class ControlPaint {
public:
    explicit ControlPaint(HWND control);
    ~ControlPaint();
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;
    HDC dc() const { return ps_.hdc; }

private:
    HWND control_;
    PAINTSTRUCT ps_{};
};

// Registers a control class with the extra values of every control and COUNT of its own.
void RegisterControlClass(const char* name, WNDPROC proc, int ownExtra, UINT style = 0);

}  // namespace nrv
